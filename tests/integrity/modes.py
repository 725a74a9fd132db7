#!/usr/bin/python3
# Files the program makes for a table take the table's permissions, whatever the umask: a table
# kept private (0600) never gains readable index, memo or export files; a group table (0660)
# keeps its rebuilt indexes writable by the group.
# Usage: modes.py PATH-TO-ROSTELLE-TOOL
import os
import stat

import support
from support import IntegrityTest


def modes(folder):
    return {n: stat.S_IMODE(os.lstat(os.path.join(folder, n)).st_mode)
            for n in os.listdir(folder)}


class FileModes(IntegrityTest):
    CASES = [
        ('reindex', ['reindex', 'book.dbf']),
        ('pack', ['pack', 'book.dbf']),
        ('export --dbf', ['export', 'book.dbf', 'copy.dbf', '--dbf']),
        ('export --csv', ['export', 'book.dbf', 'copy', '--csv']),
        ('export --sdf', ['export', 'book.dbf', 'copy', '--sdf']),
        ('dump --order 2 building missing indexes', ['dump', 'book.dbf', '--order', '2']),
    ]

    def test_files_made_take_the_table_mode(self):
        for mode in (0o600, 0o660):
            for label, args in self.CASES:
                with self.subTest(label, mode=oct(mode)):
                    folder = self.path('%o-%s' % (mode, label.replace(' ', '_')))
                    os.mkdir(folder)
                    table = os.path.join(folder, 'book.dbf')
                    support.make_addressbook(table, 6, reindex=not label.startswith('dump'))
                    self.tool_ok('delete', table, '3')
                    for name in os.listdir(folder):
                        os.chmod(os.path.join(folder, name), mode)
                    r = support.tool(*args, cwd=folder, preexec_fn=support.umask(0o022))
                    self.assertEqual(r.returncode, 0, r)
                    wrong = {n: oct(m) for n, m in modes(folder).items() if m != mode}
                    self.assertEqual(wrong, {}, 'after %s of a %o table' % (label, mode))


if __name__ == '__main__':
    support.main()
