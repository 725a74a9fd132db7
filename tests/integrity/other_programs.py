#!/usr/bin/python3
# Tables shared with other dBASE programs: a record the dbf package appends takes its place in
# every sort order, a record it changes is followed by our next change, and the dbf package
# opens a table rostelle-tool made and reads its memos.
# Usage: other_programs.py PATH-TO-ROSTELLE-TOOL
import os

import dbf

import support
from support import IntegrityTest

RECORDS = 12


class RecordAppendedByDbf(IntegrityTest):
    def append_with_dbf(self, table):
        t = dbf.Table(table)
        t.open(dbf.READ_WRITE)
        try:
            t.append({'first': 'Foreign', 'last': 'Last00006a', 'town': 'Elsewhere',
                      'memo': 'written by dbf'})
        finally:
            t.close()

    def assertInItsPlace(self, table):
        r = self.tool_ok('dump', table, '--order', '2', timeout=20)
        rows = support.dump_rows(r.out)
        numbers = [n for n, _, _ in rows]
        self.assertEqual(sorted(numbers), list(range(1, RECORDS + 2)), 'every record once')
        self.assertEqual(numbers[6], RECORDS + 1, 'the appended record sorts after Last00006')
        self.assertEqual(rows[6][2]['MEMO'], 'written by dbf')
        self.assertCheckOk(table, 'after the walk')

    def test_memo_file_as_made(self):
        table = self.path('book.dbf')
        support.make_addressbook(table, RECORDS)
        self.append_with_dbf(table)
        self.assertInItsPlace(table)

    def test_memo_file_with_lower_case_name(self):
        # The same with the memo file named as the dbf package names it, so that only the sort
        # orders are at stake.
        table = self.path('book.dbf')
        support.make_addressbook(table, RECORDS)
        memo = support.memo_path(table)
        os.rename(memo, self.path('book.dbt'))
        self.append_with_dbf(table)
        self.assertInItsPlace(table)


class RecordChangedByDbf(IntegrityTest):
    def test_our_next_change_brings_every_order_in_step(self):
        # The dbf package changes a key field; our next edit of another record must not record
        # the sort orders as in step without that change.
        table = self.path('book.dbf')
        support.make_addressbook(table, RECORDS)
        t = dbf.Table(table)
        t.open(dbf.READ_WRITE)
        try:
            with t[1] as record:
                record['first'] = 'Aaaa'
                record['last'] = 'Zzzz'
        finally:
            t.close()
        self.tool_ok('set', table, '5', 'TOWN=Changed')
        self.assertCheckOk(table, 'after our change')


class DbfReadsOurTables(IntegrityTest):
    CASES = [('addressbook', 'a.dbf', 'MEMO'), ('generic', 'g.dbf', 'MEMO'),
             ('addressbook', 'UPPER.DBF', 'MEMO')]

    def test_reads_memo_written_by_append(self):
        for kind, name, memo_field in self.CASES:
            with self.subTest(name):
                table = self.path(name)
                self.tool_ok('new', kind, table)
                self.tool_ok('append', table, 'MEMO=first line\\nsecond line')
                self.tool_ok('append', table, 'MEMO=' + 'x' * 1300)
                t = dbf.Table(table)
                t.open(dbf.READ_ONLY)
                try:
                    memos = [record[memo_field.lower()] for record in t]
                finally:
                    t.close()
                self.assertEqual([m.rstrip() for m in memos],
                                 ['first line\r\nsecond line', 'x' * 1300])


if __name__ == '__main__':
    support.main()
