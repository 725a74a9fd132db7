#!/usr/bin/python3
# Companion files behind links that another user planted: in a directory that user can write,
# they replace an index file or the memo file by a symbolic link to a private file of the
# table's owner. Every command of the owner leaves that file as it was; an index file behind
# such a link is built anew as a plain file (said once on stderr) and the orders are right; a
# memo file behind one makes the table refuse to open, and an export over that table refuses
# rather than copy the file the link names. A link the owner made stays usable.
# Usage: planted_links.py PATH-TO-ROSTELLE-TOOL
import os
import shutil
import subprocess

import support
from support import IntegrityTest

OTHER_UID = 65534  # nobody
SECRET = b'the owner\'s private file, never to be written\n' * 200
INDEXES = ('x01', 'x02', 'x03', 'x04', 'x05', 'x06')


def as_other_user(*args):
    """Runs a command as another user (setpriv), as that user would plant a link."""
    return subprocess.run(['setpriv', '--reuid=%d' % OTHER_UID, '--regid=%d' % OTHER_UID,
                           '--clear-groups', *args], capture_output=True)


class PlantedLinks(IntegrityTest):
    COMMANDS = [
        ('dump --order 2', lambda t: ['dump', t, '--order', '2']),
        ('append', lambda t: ['append', t, 'FIRST=New', 'LAST=Added']),
        ('set', lambda t: ['set', t, '2', 'LAST=Changed']),
        ('pack', lambda t: ['pack', t]),
        ('reindex', lambda t: ['reindex', t]),
        ('export --csv --order 2', lambda t: ['export', t, 'out', '--csv', '--order', '2']),
        ('import --csv', lambda t: ['import', t, '../people.csv', '--csv', '--match',
                                    'LAST=FIELD1']),
    ]

    def setUp(self):
        super().setUp()
        if shutil.which('setpriv') is None:
            self.skipTest('setpriv is not installed')
        os.chmod(self.dir, 0o755)
        self.private = self.path('private')
        os.mkdir(self.private, 0o700)
        with open(self.path('people.csv'), 'w') as f:
            f.write('"Imported"\r\n')

    def case(self, name):
        shared = self.path(name)
        os.mkdir(shared)
        os.chmod(shared, 0o777)  # another user may write here (no sticky bit)
        table = os.path.join(shared, 'book.dbf')
        support.make_addressbook(table, 5)
        victim = os.path.join(self.private, name + '.secret')
        with open(victim, 'wb') as f:
            f.write(SECRET)
        os.chmod(victim, 0o600)
        return shared, table, victim

    def plant(self, shared, name, target):
        """As the other user: the file `name` in `shared` replaced by a link to `target`."""
        r = as_other_user('ln', '-sfn', target, os.path.join(shared, name))
        if r.returncode != 0:
            self.skipTest('cannot run a command as another user: %r' % r.stderr)
        self.assertEqual(os.lstat(os.path.join(shared, name)).st_uid, OTHER_UID)

    def test_planted_index_links_are_never_written_through(self):
        for ext in INDEXES:
            for label, command in self.COMMANDS:
                with self.subTest(index=ext, command=label):
                    shared, table, victim = self.case('%s-%s' % (ext, label.split()[0]))
                    self.plant(shared, 'book.' + ext, victim)
                    r = support.tool(*command(table), cwd=shared)
                    with open(victim, 'rb') as f:
                        self.assertEqual(f.read(), SECRET, 'written through by %s' % label)
                    self.assertEqual(r.returncode, 0, r)
                    self.assertEqual(r.err.count('link of another user'), 1, r.err)
                    link = os.path.join(shared, 'book.' + ext)
                    self.assertFalse(os.path.islink(link), 'the link is still there')
                    self.assertCheckOk(table)

    def test_a_planted_memo_link_refuses_the_table(self):
        shared, table, victim = self.case('memo')
        shutil.copy(support.memo_path(table), victim)
        with open(victim, 'rb') as f:
            memo = f.read()
        self.plant(shared, os.path.basename(support.memo_path(table)), victim)
        for args in (['append', table, 'FIRST=New', 'MEMO=appended'],
                     ['set', table, '1', 'MEMO=changed'], ['pack', table]):
            r = support.tool(*args)
            self.assertEqual(r.returncode, 1, r)
            with open(victim, 'rb') as f:
                self.assertEqual(f.read(), memo, 'memo written through by %s' % args[0])

    def test_an_export_never_copies_the_file_a_planted_memo_link_names(self):
        shared, table, victim = self.case('export')
        old = os.path.join(shared, 'old.dbf')
        support.make_addressbook(old, 1)
        self.plant(shared, os.path.basename(support.memo_path(old)), victim)
        r = support.tool('export', table, old, '--dbf')
        self.assertEqual(r.returncode, 1, r)
        for name in os.listdir(shared):
            path = os.path.join(shared, name)
            if os.path.isfile(path) and not os.path.islink(path):
                with open(path, 'rb') as f:
                    self.assertNotIn(SECRET[:40], f.read(), 'the private file copied to ' + name)

    def test_links_of_the_owner_are_followed(self):
        shared, table, _ = self.case('own')
        index = table[:-4] + '.x02'
        moved = os.path.join(self.private, 'book.x02')
        shutil.move(index, moved)
        os.symlink(moved, index)
        r = support.tool('append', table, 'FIRST=Own', 'LAST=Link')
        self.assertEqual((r.returncode, r.err), (0, ''))
        self.assertTrue(os.path.islink(index))
        self.assertCheckOk(table)


if __name__ == '__main__':
    support.main()
