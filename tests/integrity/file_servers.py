#!/usr/bin/python3
# Tables shared from a file server: records saved and appended beside another process that has
# the table open or walks it, exclusive opens refused beside a holder and never stopping other
# programs' reads, copies locking the earlier way (flock alone) met on a local disk and refused,
# with the reason, on a share, and a program that locks the whole file named. Run on a local
# disk and with an NFS or SMB share's locks simulated (support.SHARE).
# Usage: file_servers.py PATH-TO-ROSTELLE-TOOL
import fcntl
import subprocess
import threading
import time

import dbf

import support
from support import IntegrityTest

RECORDS = 5000  # enough dump output to fill a pipe
WAIT = 15  # seconds after which a command counts as waiting for the holder
IN_USE = '(?i)in use'
WHOLE_FILE = 'locks the whole file'


class BesideAHolder(IntegrityTest):
    def setUp(self):
        super().setUp()
        self.table = self.path('book.dbf')
        support.make_addressbook(self.table, RECORDS, memos=False)

    def holders(self):
        return [('a walk in order 2', lambda: support.WalkHolder(self.table)),
                ('a shared open', lambda: support.OpenHold(self.table))]

    def test_edits_and_appends_beside_a_holder(self):
        for n, (label, make) in enumerate(self.holders()):
            with self.subTest(label):
                holder = make()
                try:
                    edit = support.tool('set', self.table, '6', 'LAST=Edited%d' % n,
                                        timeout=WAIT)
                    append = support.tool('append', self.table, 'LAST=Appended%d' % n,
                                          timeout=WAIT)
                finally:
                    holder.close()
                for what, r in (('set', edit), ('append', append)):
                    self.assertFalse(r.timed_out, '%s waited for %s' % (what, label))
                    self.assertEqual(r.returncode, 0, '%s beside %s: %r' % (what, label, r))
                rows = support.read_table(self.table)
                self.assertEqual(rows[5]['LAST'], 'Edited%d' % n)
                self.assertEqual(rows[-1]['LAST'], 'Appended%d' % n)
        self.assertCheckOk(self.table, 'after the edits')

    def test_appends_beside_walks(self):
        stop = threading.Event()
        failures = []

        def walker():
            while not stop.is_set():
                r = support.run_bounded([support.TOOL, 'dump', self.table, '--order', '2'],
                                        max_bytes=8 << 20, timeout=WAIT)
                if r.truncated or r.timed_out or r.returncode != 0:
                    failures.append('a walk: %r' % r)
                    return

        walkers = [threading.Thread(target=walker) for _ in range(2)]
        for w in walkers:
            w.start()
        try:
            for i in range(12):
                r = support.tool('append', self.table, 'LAST=Walked%02d' % i, timeout=WAIT)
                if r.timed_out or r.returncode != 0:
                    failures.append('append %d: %r' % (i, r))
        finally:
            stop.set()
            for w in walkers:
                w.join()
        self.assertEqual(failures[:5], [])
        lasts = [row['LAST'] for row in support.read_table(self.table)[RECORDS:]]
        self.assertEqual(lasts, ['Walked%02d' % i for i in range(12)])
        self.assertCheckOk(self.table, 'after the appends')

    def test_exclusive_open_is_refused_beside_a_holder(self):
        for label, make in self.holders():
            with self.subTest(label):
                holder = make()
                try:
                    r = support.tool('pack', self.table, timeout=WAIT)
                finally:
                    holder.close()
                self.assertFalse(r.timed_out, 'pack waited for %s' % label)
                self.assertEqual(r.returncode, 1, r)
                self.assertRegex(r.err, IN_USE)
                self.assertNotIn(WHOLE_FILE, r.err)
        self.assertCheckOk(self.table)


class ExclusiveOpen(IntegrityTest):
    def test_refuses_opens_but_not_reads(self):
        table = self.path('book.dbf')
        rows = support.make_addressbook(table, 40)
        before = support.snapshot(self.dir)['book.dbf']
        hold = support.OpenHold(table, exclusive=True)
        try:
            opens = {args[0]: support.tool(*args, timeout=WAIT) for args in
                     (['dump', table], ['set', table, '2', 'LAST=X'], ['pack', table])}
            # Other programs read the table, its memos too, whatever a share enforces.
            read = support.read_table(table)
            t = dbf.Table(table)
            t.open(dbf.READ_ONLY)
            try:
                by_dbf = [record['last'].rstrip() for record in t]
            finally:
                t.close()
        finally:
            hold.close()
        for command, r in opens.items():
            self.assertFalse(r.timed_out, '%s waited for the exclusive open' % command)
            self.assertEqual(r.returncode, 1, '%s beside an exclusive open: %r' % (command, r))
            self.assertRegex(r.err, IN_USE + '|Open error', command)
        self.assertEqual([r['LAST'] for r in read], [row['LAST'] for row in rows])
        self.assertEqual([r['MEMO'] for r in read], [row['MEMO'] for row in rows])
        self.assertEqual(by_dbf, [row['LAST'] for row in rows])
        self.assertEqual(support.snapshot(self.dir)['book.dbf'], before)

    def test_a_pack_refuses_opens_but_not_reads(self):
        # The real program's exclusive open, held for a while: its rename is delayed.
        support.require_strace(self)
        table = self.path('book.dbf')
        rows = support.make_addressbook(table, RECORDS, memos=False)
        self.tool_ok('delete', table, '3')
        renames = 'rename,renameat,renameat2'
        pack = subprocess.Popen([support.STRACE, '-f', '-qq', '-o', '/dev/null', '-e',
                                 'trace=' + renames, '-e',
                                 'inject=%s:delay_enter=3000000' % renames,
                                 support.TOOL, 'pack', table],
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        try:
            time.sleep(1.5)
            dump = support.tool('dump', table, timeout=WAIT)
            read = support.read_table(table)
            self.assertIsNone(pack.poll(), 'the pack should still hold the table')
        finally:
            out, err = pack.communicate(timeout=60)
        self.assertEqual(pack.returncode, 0, err)
        self.assertFalse(dump.timed_out, 'dump waited for the pack')
        self.assertEqual(dump.returncode, 1, dump)
        self.assertRegex(dump.err, 'Open error')
        self.assertEqual([r['LAST'] for r in read], [row['LAST'] for row in rows])
        after = [r['LAST'] for r in support.read_table(table)]
        self.assertEqual(after, [row['LAST'] for n, row in enumerate(rows, 1) if n != 3])


class EarlierCopies(IntegrityTest):
    def setUp(self):
        super().setUp()
        self.table = self.path('book.dbf')
        support.make_addressbook(self.table, RECORDS, memos=False)

    def test_an_earlier_copy_opened_first(self):
        earlier = support.EarlierCopy(self.table)
        try:
            if not support.SHARE:
                earlier.lock_record(6)
            edits = {recno: support.tool('set', self.table, str(recno), 'LAST=Now%d' % recno,
                                         timeout=WAIT) for recno in (6, 7)}
            pack = support.tool('pack', self.table, timeout=WAIT)
        finally:
            earlier.close()
        for r in list(edits.values()) + [pack]:
            self.assertFalse(r.timed_out, r)
        if support.SHARE:
            # Its flock is a lock over the whole file there: refused, saying so.
            for r in list(edits.values()) + [pack]:
                self.assertEqual(r.returncode, 1, r)
                self.assertIn(WHOLE_FILE, r.err)
        else:
            # Met on a local disk: its record lock holds, its open keeps pack out.
            self.assertEqual(edits[6].returncode, 1, edits[6])
            self.assertRegex(edits[6].err, IN_USE)
            self.assertEqual(edits[7].returncode, 0, edits[7])
            self.assertEqual(pack.returncode, 1, pack)
            self.assertRegex(pack.err, IN_USE)
        self.assertCheckOk(self.table)

    def test_an_earlier_copy_opened_second(self):
        holder = support.WalkHolder(self.table)
        try:
            outcomes = {}
            for exclusive in (False, True):
                try:
                    support.EarlierCopy(self.table, exclusive).close()
                    outcomes[exclusive] = 'opened'
                except OSError:
                    outcomes[exclusive] = 'refused'
        finally:
            holder.close()
        # On a local disk it shares the table as before; on a share it cannot come in at all.
        want = {False: 'refused' if support.SHARE else 'opened', True: 'refused'}
        self.assertEqual(outcomes, want)

    def test_an_earlier_copys_index_lock_holds_changes_off_on_a_local_disk(self):
        if support.SHARE:
            self.skipTest('earlier copies do not share a table with this one on a share')
        earlier = support.EarlierCopy(self.table)
        try:
            earlier.lock_index(self.path('book.x02'))
            r = support.tool('set', self.table, '3', 'LAST=Aaaa', timeout=WAIT)
        finally:
            earlier.close()
        self.assertFalse(r.timed_out, r)
        self.assertEqual(r.returncode, 1, r)
        self.assertEqual(support.orders_problems_after_reopen(self.table), [])


class WholeFileLock(IntegrityTest):
    def test_a_program_locking_the_whole_file_is_named(self):
        # LibreOffice's dBASE driver holds a table it opens for writing with an fcntl write
        # lock over the whole file.
        table = self.path('book.dbf')
        support.make_addressbook(table, 4)
        with open(table, 'r+b') as f:
            fcntl.lockf(f.fileno(), fcntl.LOCK_EX | fcntl.LOCK_NB)
            results = [support.tool(*args, timeout=WAIT) for args in
                       (['set', table, '2', 'LAST=X'], ['pack', table], ['check', table])]
        for r in results:
            self.assertFalse(r.timed_out, r)
            self.assertEqual(r.returncode, 1, r)
            self.assertIn(WHOLE_FILE, r.err)


if __name__ == '__main__':
    support.main()
