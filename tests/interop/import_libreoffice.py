#!/usr/bin/python3
# Files saved by LibreOffice Calc 7.4 (in fixtures/, from the .fods sheets beside them: the
# dBASE file with "dBase" in code page 437, the comma-delimited one with "Text CSV", code page
# 437, quoting every text cell) imported field for field: embedded quotes and commas, letters
# outside ASCII, and a dBASE header whose language-driver byte is 0.
# Usage: import_libreoffice.py PATH-TO-ROSTELLE-TOOL
import os
import subprocess
import sys
import tempfile

TOOL = sys.argv[1]
FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'fixtures')

WANT = {
    'FIRST': ['Ann', 'Zoë', 'Bob'],
    'LAST': ['Smith', 'Müller', "O'Neil"],
    'COMPANY': ['The "Quote" Co', 'Acme, Ltd', '"Quoted"'],
    'TOWN': ['Leeds', 'Köln', 'York'],
}


def run(*args):
    return subprocess.run([TOOL] + list(args), capture_output=True, text=True)


def columns(path):
    lines = run('dump', path).stdout.split('\n')
    header = lines[0].split('\t')
    rows = [line.split('\t') for line in lines[1:] if line]
    return {name: [row[header.index(name) + 2] for row in rows] for name in WANT}


def main():
    failures = []
    with tempfile.TemporaryDirectory() as work:
        imports = {
            'dBASE': ['libreoffice_contacts.dbf', '--dbf'],  # Match All: the same names
            'CSV': ['libreoffice_contact_rows.csv', '--csv', '--match', 'FIRST=FIELD1',
                    '--match', 'LAST=FIELD2', '--match', 'COMPANY=FIELD3',
                    '--match', 'TOWN=FIELD4'],
        }
        for kind, (name, *options) in imports.items():
            book = os.path.join(work, kind + '.dbf')
            run('new', 'addressbook', book)
            result = run('import', book, os.path.join(FIXTURES, name), *options)
            if result.returncode != 0 or result.stdout != '3\n':
                failures.append('%s import: %r %r' % (kind, result.stdout, result.stderr))
                continue
            got = columns(book)
            for field, values in WANT.items():
                if got[field] != values:
                    failures.append('%s %s: %r' % (kind, field, got[field]))
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
