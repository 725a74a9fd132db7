#!/usr/bin/python3
# Commands on a full disk: a small tmpfs filled up to a few KB of each other, then every
# command either does all its work or exits 1 with one line on stderr, leaves every file of the
# table byte for byte as it was and no temporary file behind; no command ends by a signal. A
# table that cannot be made leaves nothing, so that the next try can make it.
# Usage: full_disk.py PATH-TO-ROSTELLE-TOOL
import os
import shutil
import subprocess
import tempfile

import support
from support import IntegrityTest

DISK_KB = 300
RECORDS = 3
IMPORTED = 90
# Free space left before each run, in KB: from none to more than an import needs.
SLACKS = (0, 4, 8, 16, 24, 32, 48, 64, 96, 128, 160, 180, 190, 200, 205, 210, 215, 220, 230, 240,
          250)


def mount_tmpfs(folder):
    r = subprocess.run(['mount', '-t', 'tmpfs', '-o', 'size=%dk' % DISK_KB, 'tmpfs', folder],
                       capture_output=True)
    return r.returncode == 0


def fill_to(folder, slack_kb):
    """Writes a filler file so that `slack_kb` KB stay free (or as close as the disk allows)."""
    st = os.statvfs(folder)
    free = st.f_bavail * st.f_frsize
    size = max(0, free - slack_kb * 1024)
    with open(os.path.join(folder, 'filler'), 'wb') as f:
        try:
            f.write(b'\0' * size)
        except OSError:
            pass


class FullDisk(IntegrityTest):
    def setUp(self):
        super().setUp()
        self.disk = self.path('disk')
        os.mkdir(self.disk)
        if not mount_tmpfs(self.disk):
            self.skipTest('mounting a tmpfs is not permitted here')
        self.addCleanup(subprocess.run, ['umount', '-l', self.disk], capture_output=True)
        self.sources = tempfile.mkdtemp(prefix='rostelle-sources-')
        self.addCleanup(shutil.rmtree, self.sources, True)
        rows = [{'FIRST': 'Imp%d' % n, 'LAST': 'Last%05d' % (n * 7919 % 100000),
                 'COMPANY': 'Company %d' % n} for n in range(IMPORTED)]
        self.csv = os.path.join(self.sources, 'people.csv')
        with open(self.csv, 'w', newline='') as f:
            for row in rows:
                f.write('"%s","%s","%s"\r\n' % (row['FIRST'], row['LAST'], row['COMPANY']))
        self.sdf = os.path.join(self.sources, 'people.sdf')
        with open(self.sdf, 'w', newline='') as f:
            for row in rows:
                f.write('%-13s%-18s\r\n' % (row['FIRST'], row['LAST']))
        self.dbf = os.path.join(self.sources, 'people.dbf')
        support.make_addressbook(self.dbf, 0, reindex=False)
        support.write_records(self.dbf, rows)

    def fresh_table(self):
        for name in os.listdir(self.disk):
            os.unlink(os.path.join(self.disk, name))
        table = os.path.join(self.disk, 'book.dbf')
        support.make_addressbook(table, RECORDS, memos=False)
        return table

    def table_files(self):
        return {name: data for name, data in support.snapshot(self.disk).items()
                if name != 'filler'}

    def sweep(self, label, args, added=IMPORTED):
        problems, done = [], 0
        for slack in SLACKS:
            table = self.fresh_table()
            fill_to(self.disk, slack)
            before = self.table_files()
            r = support.tool(*args(table), timeout=60)
            after = self.table_files()
            where = '%s with %d KB free' % (label, slack)
            if r.timed_out or r.returncode not in (0, 1):
                problems.append('%s: ended %r' % (where, r))
                continue
            leftovers = [n for n in after if '$' in n]
            if leftovers:
                problems.append('%s: left %s' % (where, leftovers))
            if r.returncode == 1:
                if len(r.err.strip().split('\n')) != 1:
                    problems.append('%s: not one line: %r' % (where, r.err))
                changed = sorted(n for n in set(before) | set(after)
                                 if before.get(n) != after.get(n))
                if changed:
                    problems.append('%s: refused (%s) but changed %s' % (
                        where, r.err.strip(), changed))
            else:
                done += 1
                os.unlink(os.path.join(self.disk, 'filler'))
                count, _ = support.table_shape(table)
                if count != RECORDS + added:
                    problems.append('%s: %d records' % (where, count))
                check = support.tool('check', table)
                if check.out != 'ok\n':
                    problems.append('%s: check: %r' % (where, check))
        self.assertEqual(problems, [])
        self.assertGreater(done, 0, '%s never had room enough' % label)

    def test_imports_do_all_or_nothing(self):
        match = ['--match', 'FIRST=FIELD1', '--match', 'LAST=FIELD2', '--match',
                 'COMPANY=FIELD3']
        self.sweep('import --csv', lambda t: ['import', t, self.csv, '--csv', '--no-header',
                                              *match])
        self.sweep('import --sdf', lambda t: ['import', t, self.sdf, '--sdf', '--widths', '13,18',
                                              '--match', 'FIRST=FIELD1', '--match',
                                              'LAST=FIELD2'])
        self.sweep('import --dbf', lambda t: ['import', t, self.dbf, '--dbf'])
        self.sweep('append-text --csv', lambda t: ['append-text', t, self.csv, '--csv'])

    def test_a_change_of_one_record_is_made_whole_or_not_at_all(self):
        self.sweep('append', lambda t: ['append', t, 'FIRST=New', 'LAST=Aanew', 'MEMO=memo'], 1)
        self.sweep('set', lambda t: ['set', t, '2', 'LAST=Zzz', 'MEMO=a changed memo'], 0)
        self.sweep('delete', lambda t: ['delete', t, '2'], 0)

    def test_a_change_of_no_key_needs_no_room(self):
        table = self.fresh_table()
        fill_to(self.disk, 0)
        for args in (['delete', table, '2'], ['recall', table, '2'], ['set', table, '1', 'TOWN=X']):
            self.tool_ok(*args)
        self.assertEqual(support.tool('set', table, '1', 'LAST=Zed').returncode, 1)
        os.unlink(os.path.join(self.disk, 'filler'))
        self.assertCheckOk(table)

    def test_whole_table_commands_do_all_or_nothing(self):
        out = os.path.join(self.disk, 'out')
        self.sweep('pack', lambda t: ['pack', t], 0)
        self.sweep('reindex', lambda t: ['reindex', t], 0)
        self.sweep('export --dbf', lambda t: ['export', t, out + '.dbf', '--dbf'], 0)
        self.sweep('export --csv', lambda t: ['export', t, out, '--csv'], 0)

    def test_a_table_that_cannot_be_made_leaves_nothing(self):
        for name in os.listdir(self.disk):
            os.unlink(os.path.join(self.disk, name))
        fill_to(self.disk, 0)
        table = os.path.join(self.disk, 'book.dbf')
        r = support.tool('new', 'addressbook', table)
        self.assertEqual(r.returncode, 1, r)
        self.assertEqual(sorted(os.listdir(self.disk)), ['filler'])
        os.unlink(os.path.join(self.disk, 'filler'))
        support.tool('new', 'addressbook', table)
        self.assertCheckOk(table)
        # A memo name that is a link: refused, and the table file goes again.
        for name in os.listdir(self.disk):
            os.unlink(os.path.join(self.disk, name))
        os.symlink(os.path.join(self.sources, 'elsewhere.dbt'), os.path.join(self.disk, 'book.dbt'))
        r = support.tool('new', 'addressbook', table)
        self.assertEqual(r.returncode, 1, r)
        self.assertEqual(sorted(os.listdir(self.disk)), ['book.dbt'])
        self.assertFalse(os.path.exists(os.path.join(self.sources, 'elsewhere.dbt')))


if __name__ == '__main__':
    support.main()
