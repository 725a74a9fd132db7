#!/usr/bin/python3
# An import into a table with its sort orders, killed at every write-like syscall: the table
# keeps its old records, holds a whole prefix of the imported ones (the header count matching),
# and once the program has opened it again every sort order agrees with the records. The run
# is long enough for the append hold to be renewed on the way, so the index files are brought
# up to date in batches more than once. A Visual FoxPro source is imported the same way and is
# never written to, whichever write the kill came at. A vCard file is imported the same way
# (through its temporary table with a memo), and leaves no file but that table's behind, which
# the next temporary file made there removes.
# Usage: import_kills.py PATH-TO-ROSTELLE-TOOL
import os

import dbf

import support
from support import IntegrityTest

RECORDS = 3
IMPORTED = 270
FIELDS = ('FIRST', 'LAST', 'COMPANY', 'TOWN')


def imported(n):
    # Keys spread over the whole order, not only at its end.
    return {'FIRST': 'Imp%d' % n, 'LAST': 'Last%05d' % ((n * 7919) % 100000),
            'COMPANY': 'Imported %d' % n, 'TOWN': 'Town %d' % (n % 5)}


def values_of(row):
    return {name: row[name] for name in FIELDS}


class ImportKills(IntegrityTest):
    def setUp(self):
        super().setUp()
        self.pristine = self.path('pristine')
        os.mkdir(self.pristine)
        rows = support.make_addressbook(os.path.join(self.pristine, 'book.dbf'), RECORDS,
                                        memos=False)
        self.old = [values_of(r) for r in rows]
        self.new = [imported(n) for n in range(1, IMPORTED + 1)]
        with open(os.path.join(self.pristine, 'people.csv'), 'w', newline='') as f:
            for row in self.new:
                f.write(','.join('"%s"' % row[name] for name in FIELDS) + '\r\n')
        fox = dbf.Table(os.path.join(self.pristine, 'people.dbf'),
                        'FIRST C(13); LAST C(18); COMPANY C(36); TOWN C(21); SEEN T; NOTE M',
                        dbf_type='vfp')
        fox.open(dbf.READ_WRITE)
        for row in self.new:
            fox.append(tuple(row[name] for name in FIELDS) + (None, 'note'))
        fox.close()
        with open(os.path.join(self.pristine, 'people.vcf'), 'w', newline='') as f:
            for n, row in enumerate(self.new, start=1):
                note = 'NOTE:card %d\\nsecond line\r\n' % n if n % 10 == 0 else ''
                f.write('BEGIN:VCARD\r\nVERSION:3.0\r\nN:%s;%s;;;\r\nORG:%s\r\n'
                        'ADR:;;;%s;;;\r\n%sEND:VCARD\r\n' % (
                            row['LAST'], row['FIRST'], row['COMPANY'], row['TOWN'], note))
        self.sources = {name: open(os.path.join(self.pristine, name), 'rb').read()
                        for name in ('people.dbf', 'people.fpt')}

    def problems(self, folder):
        table = os.path.join(folder, 'book.dbf')
        try:
            views = {'by count': [values_of(r) for r in support.read_table(table)],
                     'by dbfread': [values_of(r) for r in support.read_table(table,
                                                                             by_marker=True)]}
        except Exception as e:  # any failure to read is the finding
            return ['dbfread cannot read the table: %r' % e]
        problems = []
        count, whole = support.table_shape(table)
        if count > whole:
            problems.append('header count %d but only %d records in the file' % (count, whole))
        for view, rows in views.items():
            want = self.old + self.new
            bad = next((n for n, row in enumerate(rows, start=1)
                        if n > len(want) or row != want[n - 1]), None)
            if bad is not None:
                problems.append('%s: record %d is not what was there or imported: %r' % (
                    view, bad, rows[bad - 1]))
            if len(rows) < RECORDS:
                problems.append('%s: old records lost' % view)
        if problems:
            return problems
        return support.orders_problems_after_reopen(table)

    def test_import_into_ordered_table_is_whole_at_every_kill(self):
        args = [support.TOOL, 'import', 'book.dbf', 'people.csv', '--csv']
        for n, name in enumerate(FIELDS, start=1):
            args += ['--match', '%s=FIELD%d' % (name, n)]
        kills = support.kill_sweep(self, self.pristine, args,
                                   lambda folder, s, k: self.problems(folder))
        self.assertGreater(kills, 2 * IMPORTED)

    def test_import_from_visual_foxpro_leaves_the_source_untouched(self):
        args = [support.TOOL, 'import', 'book.dbf', 'people.dbf', '--dbf']

        def verify(folder, syscall, k):
            problems = self.problems(folder)
            for name, bytes_before in self.sources.items():
                with open(os.path.join(folder, name), 'rb') as f:
                    if f.read() != bytes_before:
                        problems.append('%s changed' % name)
            return problems

        kills = support.kill_sweep(self, self.pristine, args, verify)
        self.assertGreater(kills, 2 * IMPORTED)

    def test_vcard_import_is_whole_at_every_kill(self):
        args = [support.TOOL, 'import', 'book.dbf', 'people.vcf', '--vcard']
        before = set(os.listdir(self.pristine))

        def verify(folder, syscall, k):
            problems = self.problems(folder)
            # What a kill may leave: the temporary table and its memo, never another file; and
            # those go as soon as a temporary file is next made there (an export's).
            left = sorted(set(os.listdir(folder)) - before)
            odd = [n for n in left if not (n.startswith('T$') and n[-4:] in ('.dbf', '.dbt'))]
            if odd:
                problems.append('files left: %r' % odd)
            elif left:
                r = support.tool('export', 'book.dbf', 'swept.csv', '--csv', cwd=folder)
                still = sorted(set(os.listdir(folder)) - before - {'swept.csv'})
                if r.returncode != 0 or still:
                    problems.append('left by the kill and not swept: %r (%r)' % (still, r))
            return problems

        kills = support.kill_sweep(self, self.pristine, args, verify)
        self.assertGreater(kills, 2 * IMPORTED)
        folder = self.path('whole')
        os.mkdir(folder)
        support.copy_folder(self.pristine, folder)
        self.tool_ok('import', 'book.dbf', 'people.vcf', '--vcard', cwd=folder)
        self.assertEqual(self.problems(folder), [])
        self.assertEqual(sorted(set(os.listdir(folder)) - before), [],
                         'the import left files behind')


if __name__ == '__main__':
    support.main()
