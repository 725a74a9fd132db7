#!/usr/bin/python3
# Interoperability of the imports: tables written by the dbf package in other code pages are
# imported with their text converted into code page 437 (a character it lacks refused, naming
# the field), and comma-delimited files written by Python's csv module are read field for
# field. Usage: import_from_others.py PATH-TO-ROSTELLE-TOOL
import csv
import datetime
import os
import subprocess
import sys
import tempfile

import dbf

TOOL = sys.argv[1]


def run(*args):
    return subprocess.run([TOOL] + list(args), capture_output=True, text=True)


def dump_rows(path):
    lines = run('dump', path).stdout.split('\n')[1:]
    return [line.split('\t') for line in lines if line]


def field(rows, header, name):
    return [row[header.index(name) + 2] for row in rows]


def main():
    failures = []
    with tempfile.TemporaryDirectory() as work:
        book = os.path.join(work, 'book.dbf')
        run('new', 'addressbook', book)
        header = run('dump', book).stdout.split('\n')[0].split('\t')

        for codepage in ('cp1252', 'cp850'):
            source = os.path.join(work, 'people_%s.dbf' % codepage)
            table = dbf.Table(source, 'FIRST C(15); LAST C(20); CITY C(15); DATE D',
                              dbf_type='db3', codepage=codepage)
            table.open(dbf.READ_WRITE)
            table.append(('Zoë', 'Ångström', 'Köln', datetime.date(2024, 2, 29)))
            table.append(('Éric', 'Müller', 'Genève', None))
            table.close()
            result = run('import', book, source, '--dbf')
            if result.returncode != 0 or result.stdout != '2\n':
                failures.append('%s import: %r %r' % (codepage, result.stdout, result.stderr))
        rows = dump_rows(book)
        if field(rows, header, 'FIRST') != ['Zoë', 'Éric'] * 2:
            failures.append('FIRST: %r' % field(rows, header, 'FIRST'))
        if field(rows, header, 'LAST') != ['Ångström', 'Müller'] * 2:
            failures.append('LAST: %r' % field(rows, header, 'LAST'))
        if field(rows, header, 'DATE')[0] != '2024-02-29':
            failures.append('DATE: %r' % field(rows, header, 'DATE'))

        lacking = os.path.join(work, 'lacking.dbf')
        table = dbf.Table(lacking, 'FIRST C(15)', dbf_type='db3', codepage='cp1252')
        table.open(dbf.READ_WRITE)
        table.append(('Ann',))
        table.append(('Søren',))
        table.close()
        before = run('count', book).stdout
        result = run('import', book, lacking, '--dbf')
        if result.returncode != 1 or 'field FIRST of record 2' not in result.stderr \
                or '"ø"' not in result.stderr:
            failures.append('lacking character: %r' % result.stderr)
        if run('count', book).stdout != before:
            failures.append('a refused import appended records')

        # Python's csv module, minimal and full quoting.
        rows_in = [['The "Quote" Co', '"Quoted"', 'ends with quote"', '20240229'],
                   ['a,b', 'plain', '', '']]
        for quoting in (csv.QUOTE_MINIMAL, csv.QUOTE_ALL):
            book2 = os.path.join(work, 'csv%d.dbf' % quoting)
            run('new', 'addressbook', book2)
            path = os.path.join(work, 'people%d.csv' % quoting)
            with open(path, 'w', newline='', encoding='cp437') as out:
                csv.writer(out, quoting=quoting).writerows(rows_in)
            result = run('import', book2, path, '--csv', '--match', 'COMPANY=FIELD1',
                         '--match', 'FIRST=FIELD2', '--match', 'TITLE=FIELD3',
                         '--match', 'DATE=FIELD4')
            if result.returncode != 0 or result.stdout != '2\n':
                failures.append('csv import: %r %r' % (result.stdout, result.stderr))
                continue
            got = dump_rows(book2)
            want = {'COMPANY': ['The "Quote" Co', 'a,b'], 'FIRST': ['"Quoted"', 'plain'],
                    'TITLE': ['ends with quote"', '']}
            for name, values in want.items():
                if field(got, header, name) != values:
                    failures.append('csv %s: %r' % (name, field(got, header, name)))
            # Straight into a table whose layout the lines follow: the quoted date is read.
            generic = os.path.join(work, 'generic%d.dbf' % quoting)
            run('new', 'generic', generic)
            lines = os.path.join(work, 'lines%d.csv' % quoting)
            with open(lines, 'w', newline='', encoding='cp437') as out:
                csv.writer(out, quoting=quoting).writerow(
                    ['one "1"', 'two', '', '', '', 'six', '20240229'])
            result = run('append-text', generic, lines, '--csv')
            dumped = run('dump', generic).stdout.split('\n')[1].split('\t')
            if result.stdout != '1\n' or dumped[2] != 'one "1"' or dumped[-1] != '2024-02-29':
                failures.append('csv into a date field: %r %r' % (result.stderr, dumped))
        leftovers = [name for name in os.listdir(work) if name.startswith('T$')]
        if leftovers:
            failures.append('temporary tables left: %r' % leftovers)
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
