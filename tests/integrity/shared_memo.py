#!/usr/bin/python3
# Memo texts survive changes to other records and failed writes: two records whose memo
# references name the same block (as other programs leave them), and a memo write that the disk
# refuses.
# Usage: shared_memo.py PATH-TO-ROSTELLE-TOOL
import os

import support
from support import IntegrityTest

OLD = 'the shared text ' * 3 + 'end'


def memo_reference_slot(table, recno):
    """(offset, width) of the MEMO field of record `recno` in the table file."""
    with open(table, 'rb') as f:
        count, header_length, record_length, fields = support.read_header(f.read(4096))
    for name, ftype, offset, width in fields:
        if name == 'MEMO':
            return header_length + (recno - 1) * record_length + offset, width
    raise KeyError('MEMO')


class SharedMemoBlock(IntegrityTest):
    def make_sharing_table(self, folder):
        os.mkdir(self.path(folder))
        table = self.path(folder, 'book.dbf')
        self.tool_ok('new', 'addressbook', table)
        self.tool_ok('append', table, 'FIRST=One', 'MEMO=' + OLD)
        self.tool_ok('append', table, 'FIRST=Two', 'MEMO=its own text')
        first, width = memo_reference_slot(table, 1)
        second, _ = memo_reference_slot(table, 2)
        with open(table, 'r+b') as f:
            f.seek(first)
            reference = f.read(width)
            f.seek(second)
            f.write(reference)
        self.assertEqual([r['MEMO'] for r in support.read_table(table)], [OLD, OLD])
        return table

    def test_changing_one_leaves_the_other(self):
        for new in ['new', 'a longer new text ' * 40 + 'end', '']:
            with self.subTest(length=len(new)):
                table = self.make_sharing_table('case%d' % len(new))
                self.tool_ok('set', table, '1', 'MEMO=' + new)
                self.assertEqual([r['MEMO'] for r in support.read_table(table)], [new, OLD])
                dump = self.tool_ok('dump', table)
                self.assertEqual([row['MEMO'] for _, _, row in support.dump_rows(dump.out)],
                                 [new, OLD])


class FailedMemoWrite(IntegrityTest):
    def test_old_text_stays_readable(self):
        table = self.path('book.dbf')
        self.tool_ok('new', 'addressbook', table)
        self.tool_ok('append', table, 'FIRST=One', 'MEMO=' + OLD)
        self.tool_ok('append', table, 'FIRST=Two', 'MEMO=second text')
        before = support.snapshot(self.dir)
        limit = max(len(b) for b in before.values()) + 64
        r = support.tool('set', table, '1', 'MEMO=' + 'grown text ' * 600 + 'end',
                         preexec_fn=support.file_size_limit(limit))
        self.assertFalse(r.timed_out)
        self.assertEqual(r.returncode, 1, r)
        self.assertEqual([x['MEMO'] for x in support.read_table(table)], [OLD, 'second text'])
        dump = self.tool_ok('dump', table)
        self.assertEqual([row['MEMO'] for _, _, row in support.dump_rows(dump.out)],
                         [OLD, 'second text'])
        self.assertRegex(r.err, '(?i)file too large|no space left|disk')


if __name__ == '__main__':
    support.main()
