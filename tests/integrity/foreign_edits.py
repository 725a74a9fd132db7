#!/usr/bin/python3
# Sort orders after another program changed records and appended more, in any order, and after
# a pack killed at every write while the orders were behind the table: once the program has
# walked the table, every order agrees with the records (check) and finds each record under
# its key as it is now.
# Usage: foreign_edits.py PATH-TO-ROSTELLE-TOOL
import os

import dbf

import support
from support import IntegrityTest

RECORDS = 12


class EditsAndAppendsByDbf(IntegrityTest):
    def session(self, table, steps):
        t = dbf.Table(table)
        t.open(dbf.READ_WRITE)
        try:
            for step in steps:
                step(t)
        finally:
            t.close()

    @staticmethod
    def edit(t):
        with t[1] as record:
            record['last'] = 'Aaaa'

    @staticmethod
    def append(t):
        for n in range(3):
            t.append({'first': 'Foreign%d' % n, 'last': 'Zz%d' % n, 'town': 'Elsewhere'})

    def test_every_order_finds_the_changed_record_under_its_new_key(self):
        for name, steps in (('edit then append', (self.edit, self.append)),
                            ('append then edit', (self.append, self.edit))):
            with self.subTest(name):
                table = self.path(name.replace(' ', '_') + '.dbf')
                support.make_addressbook(table, RECORDS)
                self.session(table, steps)
                for walk in range(2):
                    r = self.tool_ok('dump', table, '--order', '2', timeout=20)
                    rows = support.dump_rows(r.out)
                    self.assertEqual(len(rows), RECORDS + 3)
                    self.assertEqual(rows[0][0], 2, 'record 2 sorts first under its new name')
                    self.assertCheckOk(table, 'after walk %d' % (walk + 1))


class PackWithOrdersBehind(IntegrityTest):
    def setUp(self):
        super().setUp()
        table = self.make_pristine(RECORDS, deleted=(5,))
        # Appended behind the orders' back: the index files are behind the table.
        support.write_records(table, [support.person(n) for n in range(RECORDS + 1,
                                                                      RECORDS + 4)])
        self.kept = [n for n in range(1, RECORDS + 4) if n != 5]

    def problems(self, folder):
        table = os.path.join(folder, 'book.dbf')
        try:
            rows = support.read_table(table)
        except Exception as e:  # any failure to read is the finding
            return ['dbfread cannot read the table: %r' % e]
        firsts = [r['FIRST'] for r in rows if not r['_deleted']]
        want = [support.person(n)['FIRST'] for n in self.kept]
        if firsts != want:
            return ['records not whole: %r' % firsts]
        return support.orders_problems_after_reopen(table)

    def test_pack_killed_at_every_write_leaves_orders_that_check_finds_right(self):
        kills = support.kill_sweep(self, self.pristine, [support.TOOL, 'pack', 'book.dbf'],
                                   lambda folder, s, k: self.problems(folder))
        self.assertGreater(kills, 20)


if __name__ == '__main__':
    support.main()
