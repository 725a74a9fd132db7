#!/usr/bin/python3
# Tables of the other xBase programs as sources: the dbf package writes dBASE III, Clipper,
# FoxPro and Visual FoxPro tables, dbfread reads them, and the tool's dump must show every field
# as dbfread reads it (the general, picture and null-flags fields left out); an import into an
# Address Book converts each field type by the table of the matched import, and a write to a
# FoxPro or Visual FoxPro table is refused by name.
# Usage: read_other_xbase.py PATH-TO-ROSTELLE-TOOL
import datetime
import decimal
import os
import subprocess
import sys
import tempfile

import dbf
import dbfread

TOOL = sys.argv[1]
HIDDEN_TYPES = ('G', 'P', '0')

# One layout a table type, the fields named as Address Book fields so that Match All joins them.
LAYOUTS = {
    'db3': ('FIRST C(13); LAST C(18); USER1 N(8,2); USER2 F(10,3); LIST1 L; DATE D; MEMO M',
            [('Ann', 'Lee', 12.5, -0.125, True, datetime.date(2024, 2, 29), 'one\r\ntwo'),
             ('Bob', 'Ray', -3, 0, False, None, '')]),
    'clp': ('FIRST C(13); LAST C(18); USER1 N(10,4); LIST1 L; DATE D; MEMO M',
            [('Ann', 'Lee', -12.0625, False, datetime.date(2000, 2, 29), 'clipper\r\nmemo'),
             ('Bob', 'Ray', 0, True, None, '')]),
    'fp': ('FIRST C(13); LAST C(18); USER1 F(12,4); USER2 N(6,0); LIST1 L; DATE D; MEMO M; '
           'PICT G',
           [('Ann', 'Lee', 12.5, 7, True, datetime.date(1999, 12, 31),
             'fox\r\npro ' * 40 + 'end', None),
            ('Bob', 'Ray', -0.0625, -3, False, None, '', None)]),
    'vfp': ('FIRST C(13); LAST C(18); USER1 I; USER2 Y; USER3 B; DATE T; MEMO M; LIST1 L; '
            'COUNTRY C(10); PHOTO P',
            [('Ann', 'Lee', 42, decimal.Decimal('12.34'), 3.75,
              datetime.datetime(2021, 3, 4, 5, 6, 7), 'visual\r\nfox', True, 'NZ', None),
             ('Bob', 'Ray', -2147483646, decimal.Decimal('-922337203685477.5807'), -1e10, None,
              '', False, '', None),
             ('Cy', 'Day', 2147483646, decimal.Decimal('0.0001'), 1e300,
              datetime.datetime(1900, 1, 1), 'x', False, 'FR', None)]),
}


def run(*args):
    return subprocess.run([TOOL] + list(args), capture_output=True, text=True)


def dump(path):
    result = run('dump', path)
    lines = [line for line in result.stdout.split('\n') if line]
    if result.returncode != 0 or not lines:
        return None, result.stderr
    return lines[0].split('\t'), [line.split('\t')[2:] for line in lines[1:]]


def shown(value, kind='C'):
    """The dump's text of a value as dbfread gives it (character fields without trailing
    blanks, memos whole)."""
    if value is None:
        return ''
    if isinstance(value, bool):
        return 'T' if value else 'F'
    if isinstance(value, datetime.datetime):
        return value.date().isoformat()
    if isinstance(value, datetime.date):
        return value.isoformat()
    if isinstance(value, str):
        return (value.rstrip(' ') if kind == 'C' else value).replace('\r\n', '\\n')
    return value


def same(dumped, expected):
    """Numbers compare as numbers, everything else as text."""
    try:
        if isinstance(expected, float):
            return float(dumped) == expected
        if isinstance(expected, (int, decimal.Decimal)) and not isinstance(expected, bool):
            return decimal.Decimal(dumped) == expected
    except (ValueError, decimal.InvalidOperation):
        return False
    return dumped == expected


def main():
    failures = []
    with tempfile.TemporaryDirectory() as work:
        for kind, (layout, rows) in LAYOUTS.items():
            path = os.path.join(work, 'people_%s.dbf' % kind)
            table = dbf.Table(path, layout, dbf_type=kind)
            table.open(dbf.READ_WRITE)
            for row in rows:
                table.append(row)
            table.close()

            read = dbfread.DBF(path, char_decode_errors='strict')
            kinds = {f.name: f.type for f in read.fields}
            names = [f.name for f in read.fields if f.type not in HIDDEN_TYPES]
            header, dumped = dump(path)
            if header is None:
                failures.append('%s: dump refused: %s' % (kind, dumped))
                continue
            if header != names:
                failures.append('%s fields: %r, dbfread %r' % (kind, header, names))
                continue
            records = list(read)
            if len(dumped) != len(records):
                failures.append('%s: %d records, dbfread %d' % (kind, len(dumped), len(records)))
            for n, (mine, theirs) in enumerate(zip(dumped, records), 1):
                for name, value in zip(names, mine):
                    if not same(value, shown(theirs[name], kinds[name])):
                        failures.append('%s record %d %s: %r, dbfread %r'
                                        % (kind, n, name, value, theirs[name]))

            # Imported through Match All: numbers as their text, date-times as their dates,
            # currency with four decimals, memos whole.
            book = os.path.join(work, 'book_%s.dbf' % kind)
            run('new', 'addressbook', book)
            result = run('import', book, path, '--dbf')
            if result.returncode != 0 or result.stdout != '%d\n' % len(rows):
                failures.append('%s import: %r %r' % (kind, result.stdout, result.stderr))
                continue
            book_header, book_rows = dump(book)
            got = dict(zip(book_header, book_rows[0]))
            if kind == 'vfp' and got.get('USER2') != '12.3400':
                failures.append('currency imported as %r' % got.get('USER2'))
            want = {name: shown(records[0][name], kinds[name]) for name in names}
            for name, value in want.items():
                if not same(got.get(name), value):
                    failures.append('%s imported %s: %r, wanted %r'
                                    % (kind, name, got.get(name), value))

            if kind in ('fp', 'vfp'):
                refused = run('append', path, 'FIRST=Eve')
                if refused.returncode == 0 or 'read only as a source' not in refused.stderr:
                    failures.append('%s written: %r' % (kind, refused.stderr))
                if len(list(dbfread.DBF(path))) != len(rows):
                    failures.append('%s: the source changed' % kind)
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
