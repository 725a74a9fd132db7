#!/usr/bin/python3
# The files that go with a table: a new table never touches another table's memo file, and its
# memo file is named in the case of the table's own name.
# Usage: companions.py PATH-TO-ROSTELLE-TOOL
import os

import support
from support import IntegrityTest


class CompanionNames(IntegrityTest):
    # (existing table, new table beside it)
    PAIRS = [('clients', 'clinics'), ('clients.dbf', 'clinics.dbf'), ('clients.dbf', 'clinics'),
             ('clients', 'client'), ('clients.dbf', 'CLIENTS2.DBF'), ('clients.dbf', 'clients.db')]

    def test_new_table_beside_one_with_memos(self):
        for existing, name in self.PAIRS:
            with self.subTest(existing=existing, new=name):
                folder = self.path(existing + '-' + name)
                os.mkdir(folder)
                clients = os.path.join(folder, existing)
                rows = support.make_addressbook(clients, 5, by_tool=True)
                before = support.snapshot(folder)
                r = support.tool('new', 'addressbook', os.path.join(folder, name))
                self.assertFalse(r.timed_out)
                after = support.snapshot(folder)
                changed = [n for n, data in before.items() if after.get(n) != data]
                self.assertEqual(changed, [], 'files of %s changed' % existing)
                memos = [row['MEMO'] for row in support.read_table(clients)]
                self.assertEqual(memos, [row['MEMO'] for row in rows])
                dump = self.tool_ok('dump', clients)
                self.assertEqual([row['MEMO'] for _, _, row in support.dump_rows(dump.out)],
                                 [row['MEMO'] for row in rows])
                self.assertCheckOk(clients)

    def test_memo_file_follows_the_case_of_the_name(self):
        for name, memo in [('a.dbf', 'a.dbt'), ('A.DBF', 'A.DBT'), ('lower.dbf', 'lower.dbt'),
                           ('UP.DBF', 'UP.DBT'), ('plain', 'plain.dbt')]:
            with self.subTest(name):
                self.tool_ok('new', 'addressbook', self.path(name))
                made = sorted(n for n in os.listdir(self.dir)
                              if os.path.splitext(n)[0] == os.path.splitext(name)[0])
                self.assertEqual(made, sorted([name, memo]))


if __name__ == '__main__':
    support.main()
