#!/usr/bin/python3
# Interoperability: a table written by the dbf package (memo texts, dates, logicals, numbers) is
# read field for field by rostelle-tool dump. Usage: write_with_dbf.py PATH-TO-ROSTELLE-TOOL
import datetime
import os
import subprocess
import sys
import tempfile

import dbf

TOOL = sys.argv[1]

FIELDS = 'NAME C(20); AMOUNT N(8,2); COUNT N(5,0); OK L; BORN D; NOTES M'
ROWS = [
    ('Zoë Ångström', 12.5, 42, True, datetime.date(1993, 2, 28), 'line one\r\nline two'),
    ('', 0, 0, False, None, ''),
    ('tab\there', -3.25, -7, True, datetime.date(2000, 1, 1), 'back\\slash ' + 'y' * 1200),
]
DELETED = {2}
EXPECTED = [
    'NAME\tAMOUNT\tCOUNT\tOK\tBORN\tNOTES',
    '1\t \tZoë Ångström\t12.50\t42\tT\t1993-02-28\tline one\\nline two',
    '2\t*\t\t0.00\t0\tF\t\t',
    '3\t \ttab\\there\t-3.25\t-7\tT\t2000-01-01\tback\\\\slash ' + 'y' * 1200,
]


def main():
    with tempfile.TemporaryDirectory() as work:
        path = os.path.join(work, 'written.dbf')
        table = dbf.Table(path, FIELDS, dbf_type='db3', codepage='cp437')
        table.open(dbf.READ_WRITE)
        for row in ROWS:
            table.append(row)
        for index in DELETED:
            dbf.delete(table[index - 1])
        table.close()
        result = subprocess.run([TOOL, 'dump', path], capture_output=True, text=True)
        if result.returncode != 0:
            print('dump failed: ' + result.stderr)
            return 1
        lines = result.stdout.split('\n')
        if lines and lines[-1] == '':
            lines.pop()
        failures = []
        if len(lines) != len(EXPECTED):
            failures.append('got %d lines, want %d' % (len(lines), len(EXPECTED)))
        for number, (got, want) in enumerate(zip(lines, EXPECTED)):
            if got != want:
                failures.append('line %d: got %r, want %r' % (number, got, want))
        hidden = subprocess.run([TOOL, 'dump', path, '--hide-deleted'], capture_output=True,
                                text=True)
        if hidden.stdout.count('\n') != len(EXPECTED) - len(DELETED):
            failures.append('hide-deleted gave %r' % hidden.stdout)
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
