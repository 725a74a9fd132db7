#!/usr/bin/python3
# Interoperability: a table with memo written by rostelle-tool is read field for field by the
# dbfread package. Usage: read_with_dbfread.py PATH-TO-ROSTELLE-TOOL
import datetime
import os
import subprocess
import sys
import tempfile

from dbfread import DBF

TOOL = sys.argv[1]

ROWS = [
    {'FIRST': 'Zoë', 'LAST': 'Müller-Ñúñez', 'TOWN': 'Besançon', 'LIST1': 'T',
     'MEMO': 'first line\\nsecond line', 'DATE': '2024-02-29'},
    {'FIRST': 'Bob', 'COMPANY': 'A' * 36, 'LIST3': 'T', 'DATE': ''},
    {'LAST': 'Long memo', 'MEMO': 'x' * 1500 + '\\nend'},
]
DELETED = {2}


def tool(*args):
    subprocess.run([TOOL, *args], check=True)


def expected_value(field, text):
    if field.type == 'C':
        return text
    if field.type == 'L':
        return text == 'T'
    if field.type == 'D':
        return datetime.date.fromisoformat(text) if text else None
    if field.type == 'M':
        return text.replace('\\n', '\r\n')
    raise AssertionError('unexpected type ' + field.type)


def main():
    failures = []
    with tempfile.TemporaryDirectory() as work:
        path = os.path.join(work, 'book.dbf')
        tool('new', 'addressbook', path)
        for row in ROWS:
            tool('append', path, *['%s=%s' % item for item in row.items()])
        for recno in DELETED:
            tool('delete', path, str(recno))
        table = DBF(path, encoding='cp437', load=True)
        fields = table.fields
        if len(fields) != 26 or fields[0].name != 'MR_MS' or fields[24].type != 'M':
            failures.append('unexpected structure %r' % [(f.name, f.type) for f in fields])
        live = iter(table.records)
        deleted = iter(table.deleted)
        for number, row in enumerate(ROWS, start=1):
            record = next(deleted if number in DELETED else live)
            for field in fields:
                got = record[field.name]
                if field.type == 'C':
                    got = (got or '').rstrip()
                elif field.type == 'M' and got is None:
                    got = ''  # dbfread gives None for a record without memo
                want = expected_value(field, row.get(field.name, 'F' if field.type == 'L' else ''))
                if got != want:
                    failures.append('record %d %s: got %r, want %r' % (number, field.name, got, want))
        if len(table.records) != len(ROWS) - len(DELETED):
            failures.append('live records: %d' % len(table.records))
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
