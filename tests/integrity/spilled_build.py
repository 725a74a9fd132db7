#!/usr/bin/python3
# Sort orders built with less memory than their entries need (sorted runs written to scratch
# files and merged): the files come out byte for byte as a build in memory writes them; a
# rebuild killed at any write leaves index files that the next open brings in step with the
# records, and no scratch file behind.
# Usage: spilled_build.py PATH-TO-ROSTELLE-TOOL
import os

import support
from support import IntegrityTest

RECORDS = 40       # a few runs of the fewest entries per run for every key
TINY_BUDGET = '1'  # bytes: every build over it writes runs


def index_files(folder):
    return sorted(n for n in os.listdir(folder) if n.lower().startswith('book.x'))


def scratch_files(folder):
    return sorted(n for n in os.listdir(folder) if n.upper().startswith('S$'))


class SpilledBuild(IntegrityTest):
    def setUp(self):
        super().setUp()
        saved = os.environ.get('ROSTELLE_INDEX_MEMORY')
        self.addCleanup(self.restore_budget, saved)
        self.pristine = self.path('pristine')
        os.mkdir(self.pristine)
        support.make_addressbook(os.path.join(self.pristine, 'book.dbf'), RECORDS, reindex=False)

    @staticmethod
    def restore_budget(saved):
        if saved is None:
            os.environ.pop('ROSTELLE_INDEX_MEMORY', None)
        else:
            os.environ['ROSTELLE_INDEX_MEMORY'] = saved

    def build_in(self, name, budget):
        folder = self.path(name)
        os.mkdir(folder)
        support.copy_folder(self.pristine, folder)
        if budget is None:
            os.environ.pop('ROSTELLE_INDEX_MEMORY', None)
        else:
            os.environ['ROSTELLE_INDEX_MEMORY'] = budget
        self.tool_ok('reindex', os.path.join(folder, 'book.dbf'), timeout=60)
        return folder

    def test_files_are_the_same_as_built_in_memory(self):
        in_memory = self.build_in('memory', None)
        spilled = self.build_in('spilled', TINY_BUDGET)
        names = index_files(in_memory)
        self.assertEqual(len(names), 6)
        self.assertEqual(index_files(spilled), names)
        for name in names:
            with open(os.path.join(in_memory, name), 'rb') as a, \
                    open(os.path.join(spilled, name), 'rb') as b:
                self.assertEqual(a.read(), b.read(), '%s differs when built from runs' % name)
        self.assertEqual(scratch_files(spilled), [])
        self.assertCheckOk(os.path.join(spilled, 'book.dbf'))

    def test_rebuild_killed_at_any_write(self):
        # Index files of the old records, then records changed behind their back: the rebuild
        # writes new trees over the old ones.
        folder = self.build_in('start', None)
        table = os.path.join(folder, 'book.dbf')
        for recno, last in ((1, 'Zz last'), (17, 'Aa first'), (33, 'Mm middle')):
            support.set_field_bytes(table, recno, 'LAST', last)
        os.environ['ROSTELLE_INDEX_MEMORY'] = TINY_BUDGET

        def verify(folder, syscall, k):
            problems = ['scratch file left: %s' % n for n in scratch_files(folder)]
            book = os.path.join(folder, 'book.dbf')
            dump = support.tool('dump', book, '--order', '2', timeout=20)
            if dump.returncode != 0:
                return problems + ['dump --order 2 afterwards: %r' % dump]
            check = support.tool('check', book, timeout=20)
            if check.returncode != 0 or check.out != 'ok\n':
                found = (check.out + check.err).strip().replace('\n', '; ')
                problems.append('check after dump: %s' % found)
            return problems

        kills = support.kill_sweep(self, folder, [support.TOOL, 'reindex', 'book.dbf'], verify)
        self.assertGreater(kills, 10)


if __name__ == '__main__':
    support.main()
