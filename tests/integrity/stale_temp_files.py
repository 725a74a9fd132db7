#!/usr/bin/python3
# Temporary files do not outlive their process: a command killed at any write leaves at most
# its own temporary files, and the next command that makes temporary files in that directory
# removes them (their maker is gone), while a file of a like name that the program did not make
# stays. The table stays whole throughout.
# Usage: stale_temp_files.py PATH-TO-ROSTELLE-TOOL
import os
import re

import support
from support import IntegrityTest

RECORDS = 8
TEMPORARY = re.compile(r'^[A-Z]\$\d{6}\.\w{3}$|\.tmp\d+_\d+$', re.IGNORECASE)


def temporary_files(folder):
    return sorted(n for n in os.listdir(folder) if TEMPORARY.search(n))


class StaleTemporaryFiles(IntegrityTest):
    COMMANDS = [
        ('export --dbf', ['export', 'book.dbf', 'copy.dbf', '--dbf']),
        ('import --csv', ['import', 'book.dbf', 'people.csv', '--csv', '--match',
                          'LAST=FIELD1']),
        ('import --sdf', ['import', 'book.dbf', 'people.sdf', '--sdf', '--widths', '10,10',
                          '--match', 'LAST=FIELD1']),
        ('pack', ['pack', 'book.dbf']),
    ]

    def setUp(self):
        super().setUp()
        self.make_pristine(RECORDS, deleted=(3,))
        with open(os.path.join(self.pristine, 'people.csv'), 'w') as f:
            f.write(''.join('"Csv%02d"\r\n' % n for n in range(12)))
        with open(os.path.join(self.pristine, 'people.sdf'), 'w') as f:
            f.write(''.join('%-10s%-10s\r\n' % ('Sdf%02d' % n, 'x') for n in range(12)))
        # A stray file of a temporary name that no run of the program made.
        with open(os.path.join(self.pristine, 'E$000000.TXT'), 'w') as f:
            f.write('not the program\'s\n')

    def after_kill(self, folder, args):
        problems = []
        table = os.path.join(folder, 'book.dbf')
        try:
            support.read_table(table)
        except Exception as e:  # any failure to read is the finding
            return ['dbfread cannot read the table: %r' % e]
        r = support.tool(*args, cwd=folder)
        if r.returncode != 0:
            problems.append('the next run failed: %r' % r)
        left = [n for n in temporary_files(folder) if n != 'E$000000.TXT']
        if left:
            problems.append('left after the next run: %s' % left)
        if not os.path.exists(os.path.join(folder, 'E$000000.TXT')):
            problems.append('a stray file of a temporary name was removed')
        return problems

    def test_the_next_run_removes_what_a_killed_run_left(self):
        for label, args in self.COMMANDS:
            with self.subTest(label):
                kills = support.kill_sweep(
                    self, self.pristine, [support.TOOL, *args],
                    lambda folder, s, k, args=args: self.after_kill(folder, args))
                self.assertGreater(kills, 5)


if __name__ == '__main__':
    support.main()
