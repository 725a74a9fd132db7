#!/usr/bin/python3
# Walks in a sort order end, and list each record at most once, when an index key disagrees with
# its record: a field changed behind the index's back (in the file's bytes, or by the dbf
# package), and records edited by other processes while walks run.
# Usage: walk_ends.py PATH-TO-ROSTELLE-TOOL
import concurrent.futures
import os
import random
import threading

import dbf

import support
from support import IntegrityTest

RECORDS = 20


class ChangedBehindTheIndex(IntegrityTest):
    def setUp(self):
        super().setUp()
        self.table = self.path('book.dbf')
        support.make_addressbook(self.table, RECORDS)
        self.dump_size = len(self.tool_ok('dump', self.table).out)

    # Each case changes LAST of one record so that its key moves earlier, later, or only a
    # little, in the order of LAST (order 2).
    CASES = [(5, 'Aaaa'), (15, 'Aaaa'), (1, 'Zzzz'), (12, 'Zzzz'), (10, 'Last00010b'),
             (20, 'Last00002')]

    def assertWalkEndsOnce(self, label):
        r = support.run_bounded([support.TOOL, 'dump', self.table, '--order', '2'],
                                max_bytes=20 * self.dump_size, timeout=20)
        self.assertFalse(r.truncated, '%s: the walk went on past %d bytes' % (label,
                                                                          20 * self.dump_size))
        self.assertFalse(r.timed_out, '%s: the walk did not end' % label)
        numbers = [n for n, _, _ in support.dump_rows(r.out)]
        twice = sorted({n for n in numbers if numbers.count(n) > 1})
        self.assertEqual(twice, [], '%s: records listed twice in one walk' % label)
        if r.returncode == 0:
            # Brought back in step: every record in its place, and the files agree afterwards.
            self.assertEqual(sorted(numbers), list(range(1, RECORDS + 1)),
                             '%s: the walk lost records' % label)
            lasts = [row['LAST'].upper() for _, _, row in support.dump_rows(r.out)]
            self.assertEqual(lasts, sorted(lasts), '%s: the walk is out of order' % label)
            self.assertCheckOk(self.table, label)
        else:
            self.assertTrue(r.err.strip(), '%s: failed without saying why' % label)

    def test_field_bytes_changed(self):
        for recno, last in self.CASES:
            with self.subTest(recno=recno, last=last):
                self.tool_ok('reindex', self.table)
                support.set_field_bytes(self.table, recno, 'LAST', last)
                self.assertWalkEndsOnce('record %d LAST=%s' % (recno, last))

    def test_changed_by_dbf_package(self):
        for recno, last in self.CASES[:3]:
            with self.subTest(recno=recno, last=last):
                self.tool_ok('reindex', self.table)
                table = dbf.Table(self.table)
                table.open(dbf.READ_WRITE)
                try:
                    with table[recno - 1] as record:
                        record['last'] = last
                finally:
                    table.close()
                self.assertWalkEndsOnce('dbf set record %d LAST=%s' % (recno, last))

    def test_export_ends(self):
        support.set_field_bytes(self.table, 5, 'LAST', 'Aaaa')
        out = self.path('out.txt')
        limit = 200 * self.dump_size
        r = support.run([support.TOOL, 'export', self.table, out, '--csv', '--order', '2'],
                        timeout=20, preexec_fn=support.file_size_limit(limit))
        self.assertFalse(r.timed_out, 'export did not end')
        written = [n for n in os.listdir(self.dir) if n.lower() == 'out.txt']
        self.assertLessEqual(len(written), 1, written)
        size = os.path.getsize(self.path(written[0])) if written else 0
        self.assertLess(size, limit, 'export wrote without end: %r' % r)
        if r.returncode == 0:
            with open(self.path(written[0]), encoding='cp437') as f:
                firsts = [line.split(",")[1] for line in f if line.strip().strip("\x1a")]
            self.assertEqual(sorted(firsts), sorted('"First%05d"' % n
                                                    for n in range(1, RECORDS + 1)))
        else:
            self.assertTrue(r.err.strip())


class EditsWhileWalking(IntegrityTest):
    RECORDS = 60
    EDITED = list(range(10, 60, 5))  # the records the editors change
    EDITORS = 4
    WALKERS = 2
    ROUNDS = 60  # sets per editor

    def test_walks_beside_editors(self):
        table = self.path('book.dbf')
        support.make_addressbook(table, self.RECORDS)
        stop = threading.Event()
        failures = []

        def editor(seed):
            rng = random.Random(seed)
            for i in range(self.ROUNDS):
                recno = rng.choice(self.EDITED)
                last = rng.choice(['Aa', 'Mm', 'Zz', 'Last0003', 'Last0004']) + '%d' % i
                r = support.tool('set', table, str(recno), 'LAST=' + last, timeout=20)
                if r.timed_out:
                    failures.append('set %d did not finish' % recno)
                elif r.returncode != 0 and 'in use' not in r.err:
                    failures.append('set %d: %r' % (recno, r))
            return None

        def walker():
            walks = 0
            while not stop.is_set() or walks == 0:
                r = support.run_bounded([support.TOOL, 'dump', table, '--order', '2'],
                                        max_bytes=1 << 20, timeout=20)
                walks += 1
                if r.truncated or r.timed_out:
                    failures.append('a walk did not end: %r' % r)
                    return
                numbers = [n for n, _, _ in support.dump_rows(r.out)]
                twice = sorted({n for n in numbers if numbers.count(n) > 1})
                if twice:
                    failures.append('records %s twice in one walk' % twice)
                if r.returncode == 0:
                    missing = sorted(set(range(1, self.RECORDS + 1)) - set(self.EDITED) -
                                     set(numbers))
                    if missing:
                        failures.append('unedited records %s missing from a walk' % missing)
                elif not r.err.strip():
                    failures.append('a walk failed without saying why')

        with concurrent.futures.ThreadPoolExecutor(self.EDITORS + self.WALKERS) as pool:
            walkers = [pool.submit(walker) for _ in range(self.WALKERS)]
            editors = [pool.submit(editor, seed) for seed in range(self.EDITORS)]
            for e in editors:
                e.result()
            stop.set()
            for w in walkers:
                w.result()
        self.assertEqual(failures[:20], [])
        self.assertCheckOk(table, 'after the edits')


if __name__ == '__main__':
    support.main()
