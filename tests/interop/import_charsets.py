#!/usr/bin/python3
# Text and tables from other programs in their own character sets, and our text read by them:
# files saved by LibreOffice Calc 7.4 (fixtures/, from the .fods sheets beside them: "Text CSV"
# in UTF-8 and in ISO-8859-1 with a multi-line cell, semicolons as a spreadsheet writes them
# with a byte-order mark, and "dBase" in UTF-8, which leaves the code-page byte 0), files written
# by Python's csv module, a code page 1252 table with a character code page 437 lacks in each
# choice, our own exports read back field for field, and Python's csv reading our UTF-8 export.
# LibreOffice 7.4 writes no byte-order mark, so the semicolon fixture's three BOM bytes were put
# before LibreOffice's output by hand.
# Usage: import_charsets.py PATH-TO-ROSTELLE-TOOL
import csv
import datetime
import os
import subprocess
import sys
import tempfile

import dbf

TOOL = sys.argv[1]
FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'fixtures')
failures = []


def run(*args):
    return subprocess.run([TOOL] + list(args), capture_output=True, text=True)


def rows_of(path):
    lines = run('dump', path).stdout.split('\n')
    header = lines[0].split('\t')
    rows = []
    for line in lines[1:]:
        if line:
            values = line.split('\t')
            rows.append({name: values[i + 2] for i, name in enumerate(header)})
    return rows


def expect(what, got, want):
    if got != want:
        failures.append('%s: got %r, want %r' % (what, got, want))


def new_book(work, name):
    path = os.path.join(work, name + '.dbf')
    run('new', 'addressbook', path)
    return path


def import_into(book, source, *options):
    return run('import', book, source, *options)


def libreoffice_text(work):
    joins = ['--match', 'FIRST=FIRST_NAME', '--match', 'LAST=LAST_NAME', '--match', 'TOWN=TOWN',
             '--match', 'MEMO=NOTES']
    for name in ('utf8', 'latin1', 'semicolon_bom'):
        book = new_book(work, 'lo_' + name)
        result = import_into(book, os.path.join(FIXTURES, 'libreoffice_charsets_%s.csv' % name),
                             '--csv', *joins)
        expect('LibreOffice %s import' % name, (result.returncode, result.stdout),
               (0, '3\n'))
        rows = rows_of(book)
        expect('LibreOffice %s FIRST' % name, [r['FIRST'] for r in rows], ['José', 'Zoë', 'Ann'])
        expect('LibreOffice %s LAST' % name, [r['LAST'] for r in rows],
               ['García', 'Müller', 'Lee'])
        expect('LibreOffice %s TOWN' % name, [r['TOWN'] for r in rows],
               ['Málaga', 'Köln', 'Leeds'])
        expect('LibreOffice %s multi-line cell' % name, rows[1]['MEMO'], 'Two\\nlines')
    # The same multi-line cell into a character field: one blank, counted.
    book = new_book(work, 'lo_lines')
    result = import_into(book, os.path.join(FIXTURES, 'libreoffice_charsets_utf8.csv'), '--csv',
                         '--match', 'COMPANY=NOTES')
    expect('line break counted', result.stdout, "3\n1 value's line breaks became blanks\n")
    expect('line break as a blank', rows_of(book)[1]['COMPANY'], 'Two lines')


def libreoffice_lacking(work):
    source = os.path.join(FIXTURES, 'libreoffice_lacking.csv')
    joins = ['--match', 'FIRST=FIRST_NAME', '--match', 'LAST=LAST_NAME', '--match', 'TOWN=TOWN']
    book = new_book(work, 'lack_refuse')
    result = import_into(book, source, '--csv', *joins)
    expect('refused by default', result.returncode, 1)
    if '"ø" in column "First name" on line 3' not in result.stderr:
        failures.append('refusal message: %r' % result.stderr)
    expect('refused: nothing appended', rows_of(book), [])
    book = new_book(work, 'lack_nearest')
    result = import_into(book, source, '--csv', '--unrepresentable=nearest', *joins)
    expect('nearest', result.stdout, '4\nnearest letters in line 3, line 4\n')
    rows = rows_of(book)
    expect('nearest FIRST', [r['FIRST'] for r in rows], ['Ann', 'Bjorn', 'Lukasz', 'Zoë'])
    expect('nearest TOWN', [r['TOWN'] for r in rows], ['Leeds', 'Tromso', 'Lódz', 'Köln'])
    book = new_book(work, 'lack_skip')
    result = import_into(book, source, '--csv', '--unrepresentable=skip', *joins)
    expect('skip', result.stdout, '2\nleft out: line 3, line 4\n')
    expect('skip FIRST', [r['FIRST'] for r in rows_of(book)], ['Ann', 'Zoë'])


def libreoffice_dbase(work):
    book = new_book(work, 'lo_dbf')
    result = import_into(book, os.path.join(FIXTURES, 'libreoffice_utf8.dbf'), '--dbf')
    expect('LibreOffice UTF-8 dBASE import', (result.returncode, result.stdout), (0, '2\n'))
    rows = rows_of(book)
    expect('LibreOffice dBASE text', [(r['FIRST'], r['LAST'], r['TOWN']) for r in rows],
           [('José', 'Müller', 'Köln'), ('Ann', 'Lee', 'Leeds')])


def python_csv(work):
    rows_in = [['FIRST', 'LAST', 'COMPANY', 'DATE'],
               ['Zoë', 'Müller', 'Acme, "The" Ltd', '19800229'],
               ['Jürgen', 'Groß', 'two\nlines', '']]
    for delimiter in (',', ';', '\t'):
        path = os.path.join(work, 'python%d.csv' % ord(delimiter))
        with open(path, 'w', newline='', encoding='utf-8') as out:
            csv.writer(out, delimiter=delimiter).writerows(rows_in)
        book = new_book(work, 'python%d' % ord(delimiter))
        result = import_into(book, path, '--csv')  # headings name the fields: Match All
        expect('python csv %r import' % delimiter, (result.returncode, result.stdout[:2]),
               (0, '2\n'))
        rows = rows_of(book)
        expect('python csv %r values' % delimiter,
               [(r['FIRST'], r['LAST'], r['COMPANY']) for r in rows],
               [('Zoë', 'Müller', 'Acme, "The" Ltd'), ('Jürgen', 'Groß', 'two lines')])
        expect('python csv %r date' % delimiter, rows[0]['DATE'], '1980-02-29')


def cp1252_table(work):
    source = os.path.join(work, 'nordic.dbf')
    table = dbf.Table(source, 'FIRST C(15); LAST C(20)', dbf_type='db3', codepage='cp1252')
    table.open(dbf.READ_WRITE)
    for first, last in (('Ann', 'Lee'), ('Bo', 'Lind'), ('Cy', 'Berg'), ('Søren', 'Dahl'),
                        ('Zoë', 'Müller')):
        table.append((first, last))
    table.close()
    cases = {
        'refuse': (1, '', ['Ann', 'Bo', 'Cy', 'Zoë'][:0]),
        'nearest': (0, '5\nnearest letters in record 4\n', ['Ann', 'Bo', 'Cy', 'Soren', 'Zoë']),
        'skip': (0, '4\nleft out: record 4\n', ['Ann', 'Bo', 'Cy', 'Zoë']),
    }
    for choice, (status, out, firsts) in cases.items():
        book = new_book(work, 'nordic_' + choice)
        result = import_into(book, source, '--dbf', '--unrepresentable=' + choice)
        expect('cp1252 table, %s' % choice, (result.returncode, result.stdout), (status, out))
        expect('cp1252 table, %s: FIRST' % choice, [r['FIRST'] for r in rows_of(book)], firsts)


def round_trips(work):
    book = new_book(work, 'ours')
    run('append', book, 'FIRST=José', 'LAST=Müller', 'LIST1=T', 'LIST3=T', 'DATE=1980-02-29',
        'COMPANY=The "Quote" Co')
    run('append', book, 'FIRST=Ann', 'LAST=Lee', 'LIST2=T', 'DATE=1999-12-31')
    want = rows_of(book)
    fields = ['FIRST', 'LAST', 'COMPANY', 'LIST1', 'LIST2', 'LIST3', 'DATE']

    # Our DOS export (code page 437, 0x1A at the end) read back through its column numbers.
    dos = os.path.join(work, 'dos.csv')
    expect('DOS export', run('export', book, dos, '--csv').returncode, 0)
    with open(dos, 'rb') as f:
        expect('DOS export ends with 0x1A', f.read()[-1:], b'\x1a')
    back = new_book(work, 'dos_back')
    columns = {'FIRST': 2, 'LAST': 4, 'COMPANY': 8, 'LIST1': 22, 'LIST2': 23, 'LIST3': 24,
               'DATE': 25}
    joins = []
    for name, number in columns.items():
        joins += ['--match', '%s=FIELD%d' % (name, number)]
    result = import_into(back, dos, '--csv', *joins)
    expect('DOS export read back', (result.returncode, result.stdout), (0, '2\n'))
    got = rows_of(back)
    for name in fields:
        if name == 'COMPANY':
            continue  # a quote inside is doubled by the writer, which DOS readers differ on
        expect('DOS round trip %s' % name, [r[name] for r in got], [r[name] for r in want])

    # The UTF-8 export with its heading row: Python's csv reads it as it is, and our import
    # matches every field by its heading.
    utf8 = os.path.join(work, 'utf8.csv')
    expect('UTF-8 export', run('export', book, utf8, '--csv', '--encoding', 'utf-8',
                               '--header').returncode, 0)
    with open(utf8, newline='', encoding='utf-8') as f:
        table = list(csv.reader(f))
    expect('Python reads every row, no more', len(table), 3)
    header = table[0]
    expect('heading row', header[:4], ['MR_MS', 'FIRST', 'MI', 'LAST'])
    record = dict(zip(header, table[1]))
    expect('Python reads our text', (record['FIRST'], record['LAST'], record['COMPANY']),
           ('José', 'Müller', 'The "Quote" Co'))
    expect('Python reads our flags and date', (record['LIST1'], record['DATE']),
           ('T', '19800229'))
    back = new_book(work, 'utf8_back')
    result = import_into(back, utf8, '--csv')
    expect('UTF-8 export read back', (result.returncode, result.stdout), (0, '2\n'))
    got = rows_of(back)
    for name in fields:
        expect('UTF-8 round trip %s' % name, [r[name] for r in got], [r[name] for r in want])
    for bad in (['--encoding', 'utf-8'], ['--header']):
        result = run('export', book, os.path.join(work, 'bad.sdf'), '--sdf', *bad)
        expect('refused for SDF: %r' % bad, result.returncode, 1)


def main():
    with tempfile.TemporaryDirectory() as work:
        for step in (libreoffice_text, libreoffice_lacking, libreoffice_dbase, python_csv,
                     cp1252_table, round_trips):
            step(work)
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
