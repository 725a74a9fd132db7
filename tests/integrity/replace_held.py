#!/usr/bin/python3
# Files another process holds are never replaced under it: reindex while the table and its index
# files are open elsewhere, export onto a table another process has open; and an export over an
# existing table, killed at any write, leaves that table readable with memos that match it; a
# long text export killed where it starts its disk writes early, syncs or renames leaves the
# old file or the whole new one.
# Usage: replace_held.py PATH-TO-ROSTELLE-TOOL
import os

import support
from support import IntegrityTest

SHARING = '(?i)in use|sharing|locked|busy'


def index_files(folder, stem):
    return sorted(n for n in os.listdir(folder)
                  if n.startswith(stem + '.') and n[len(stem) + 1:].lower().startswith('x0'))


class Holder:
    """Another process's shared open of a table, as the program takes it, and descriptors on
    each of `also`."""

    def __init__(self, table, also=()):
        self.hold = support.OpenHold(table)
        self.files = [open(p, 'rb') for p in also]

    def close(self):
        self.hold.close()
        for f in self.files:
            f.close()


class ReindexWhileHeld(IntegrityTest):
    def test_index_files_keep_their_inodes(self):
        table = self.path('book.dbf')
        support.make_addressbook(table, 2000, memos=False)
        names = index_files(self.dir, 'book')
        self.assertEqual(len(names), 6, names)
        holders = [
            ('a shared open with the index files', lambda: Holder(
                table, [self.path(n) for n in names])),
            ('a walk in order 2', lambda: support.WalkHolder(table)),
        ]
        for label, make in holders:
            with self.subTest(label):
                before = {n: os.stat(self.path(n)).st_ino for n in names}
                holder = make()
                try:
                    r = support.tool('reindex', table, timeout=15)
                    after = {n: os.stat(self.path(n)).st_ino for n in index_files(self.dir, 'book')}
                finally:
                    holder.close()
                self.assertFalse(r.timed_out, 'reindex waited without end behind %s' % label)
                replaced = sorted(n for n in names if after.get(n) != before[n])
                self.assertEqual(replaced, [], 'index files replaced while held (%r)' % r)
                if r.returncode != 0:
                    self.assertRegex(r.err, SHARING)
                self.assertCheckOk(table, 'after reindex beside %s' % label)


class ExportOntoHeldTable(IntegrityTest):
    def test_refused_and_unchanged(self):
        source = self.path('source.dbf')
        out = self.path('out.dbf')
        support.make_addressbook(source, 4)
        support.make_addressbook(out, 2, rows=[{'FIRST': 'Old', 'MEMO': 'old memo one'},
                                               {'FIRST': 'Old2', 'MEMO': 'old memo two'}])
        before = {n: b for n, b in support.snapshot(self.dir).items() if n.startswith('out')}
        holder = Holder(out)
        try:
            r = support.tool('export', source, out, '--dbf')
        finally:
            holder.close()
        self.assertFalse(r.timed_out)
        self.assertEqual(r.returncode, 1, r)
        self.assertRegex(r.err, SHARING)
        after = support.snapshot(self.dir)
        self.assertEqual({n: after.get(n) for n in before}, before)


class ExportKillPoints(IntegrityTest):
    def test_out_always_reads_with_its_memos(self):
        pristine = self.path('pristine')
        os.mkdir(pristine)
        new_rows = support.make_addressbook(os.path.join(pristine, 'source.dbf'), 3,
                                            reindex=False)
        old_rows = support.make_addressbook(
            os.path.join(pristine, 'out.dbf'), 2, reindex=False,
            rows=[{'FIRST': 'Old', 'MEMO': 'old memo one ' * 60 + 'end'},
                  {'FIRST': 'Old2', 'MEMO': 'old memo two'}])
        old = [(r['FIRST'], r['MEMO']) for r in old_rows]
        new = [(r['FIRST'], r['MEMO']) for r in new_rows]

        def verify(folder, syscall, k):
            out = os.path.join(folder, 'out.dbf')
            if not os.path.exists(out):
                return ['out.dbf is gone']
            try:
                rows = [(r['FIRST'], r['MEMO']) for r in support.read_table(out)]
            except Exception as e:
                return ['dbfread cannot read out.dbf: %r' % e]
            if rows not in (old, new):
                return ['out.dbf holds neither the old nor the new records: %r' % rows]
            return []

        support.kill_sweep(self, pristine,
                           [support.TOOL, 'export', 'source.dbf', 'out.dbf', '--dbf'], verify)

    def test_long_text_export_killed_around_its_sync(self):
        # Long enough (over 8 MB) that the export starts the disk writes of its file before its
        # one sync: killed at each of those starts, at the syncs and at the rename, the output
        # is the old file or the whole new one.
        pristine = self.path('long')
        os.mkdir(pristine)
        support.make_addressbook(os.path.join(pristine, 'source.dbf'), 16000, reindex=False)
        old_text = b'old text file\r\n'
        with open(os.path.join(pristine, 'out.TXT'), 'wb') as f:
            f.write(old_text)
        reference = self.path('reference')
        os.mkdir(reference)
        support.copy_folder(pristine, reference)
        self.tool_ok('export', 'source.dbf', 'out', '--sdf', cwd=reference)
        with open(os.path.join(reference, 'out.TXT'), 'rb') as f:
            new_text = f.read()
        self.assertGreater(len(new_text), 8 << 20)

        def verify(folder, syscall, k):
            with open(os.path.join(folder, 'out.TXT'), 'rb') as f:
                text = f.read()
            if text != old_text and text != new_text:
                return ['out.TXT is neither the old file nor the whole new one (%d bytes)'
                        % len(text)]
            return []

        support.kill_sweep(self, pristine, [support.TOOL, 'export', 'source.dbf', 'out', '--sdf'],
                           verify, syscalls=['sync_file_range', 'fsync', 'rename'])

if __name__ == '__main__':
    support.main()
