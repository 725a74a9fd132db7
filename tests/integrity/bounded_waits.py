#!/usr/bin/python3
# Every wait for another process is bounded: a save beside a walk that another process has
# stopped (its output unread), and beside a lock on an index file that is never released (where
# the program locks it, and on a local disk where earlier copies lock it), ends (done, or refused
# with a message) instead of waiting for ever. A hang shows as a timeout.
# Usage: bounded_waits.py PATH-TO-ROSTELLE-TOOL
import fcntl
import os
import subprocess
import time

import support
from support import IntegrityTest

RECORDS = 5000  # enough dump output to fill a pipe
HANG = 15  # seconds after which a command counts as waiting without end
# Where an index file is locked: the program's lock, and the earlier copies' on a local disk.
INDEX_LOCKS = [('the index lock', support.LOCK_BASE)] + (
    [] if support.SHARE else [('the earlier index lock', 0)])


class WaitsAreBounded(IntegrityTest):
    def setUp(self):
        super().setUp()
        self.table = self.path('book.dbf')
        support.make_addressbook(self.table, RECORDS, memos=False)

    def assertFinishedAndInStep(self, r, label):
        self.assertFalse(r.timed_out, '%s: set waited without end' % label)
        if r.returncode != 0:
            self.assertRegex(r.err, '(?i)in use|lock|busy|try again', '%s: %r' % (label, r))
        dump = support.tool('dump', self.table, '--order', '2', timeout=HANG)
        self.assertEqual(dump.returncode, 0, dump)
        last = support.dump_rows(dump.out)
        self.assertEqual(len(last), RECORDS)
        self.assertCheckOk(self.table, label)

    def test_set_beside_a_stopped_walk(self):
        walker = subprocess.Popen([support.TOOL, 'dump', self.table, '--order', '2'],
                                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        try:
            time.sleep(0.5)  # the walk fills the pipe and stops
            self.assertIsNone(walker.poll(), 'the walk should be waiting on its full pipe')
            r = support.tool('set', self.table, '1', 'LAST=X', timeout=HANG)
        finally:
            walker.kill()
            walker.wait(timeout=10)
            walker.stdout.close()
        self.assertFalse(r.timed_out, 'set waited without end behind the stopped walk')
        self.assertEqual(r.returncode, 0, r)
        self.assertFinishedAndInStep(r, 'beside a stopped walk')
        rows = support.read_table(self.table)
        self.assertEqual(rows[0]['LAST'], 'X')

    def test_set_beside_a_lock_never_released(self):
        index = [n for n in os.listdir(self.dir) if n.lower() == 'book.x02'][0]
        for label, offset in INDEX_LOCKS:
            with self.subTest(label):
                self.tool_ok('set', self.table, '1', 'LAST=Last00001')
                before = support.snapshot(self.dir)['book.dbf']
                fd = os.open(self.path(index), os.O_RDWR)
                try:
                    support.ofd_lock(fd, fcntl.F_WRLCK, offset, 1)
                    r = support.tool('set', self.table, '1', 'LAST=X', timeout=HANG)
                finally:
                    os.close(fd)
                self.assertFalse(r.timed_out, 'set waited without end behind %s' % label)
                self.assertEqual(r.returncode, 1, r)
                self.assertTrue(r.err.strip())
                after = support.snapshot(self.dir)['book.dbf']
                if after != before:
                    # The record may have been saved before the index refused; then the
                    # program must bring the order back in step when it opens the table again.
                    self.assertEqual(support.read_table(self.table)[0]['LAST'], 'X')
                self.assertFinishedAndInStep(r, 'after %s' % label)

if __name__ == '__main__':
    support.main()
