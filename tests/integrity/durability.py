#!/usr/bin/python3
# Changes reach the disk before a command reports success: each command syncs (fsync or
# fdatasync) every table file it wrote after its last write to that file.
# Usage: durability.py PATH-TO-ROSTELLE-TOOL
import os
import re

import support
from support import IntegrityTest

WRITES = ('write', 'pwrite64', 'pwritev', 'pwritev2', 'writev', 'ftruncate')
SYNCS = ('fsync', 'fdatasync')
DATA_FILE = re.compile(r'(?i)\.(dbf|dbt|txt)$|\$')
INDEX_FILE = re.compile(r'(?i)\.(x0\d|g0\d)$')
CALL = re.compile(r'^\d+\s+(\w+)\((\d+)<([^>]*)>')


def unsynced_files(trace, with_indexes):
    """The table files (and, `with_indexes`, index files) whose last write in the strace -y
    output is not followed by a sync of that file."""
    pending = {}  # path -> the line of its last unsynced write
    for line in trace.splitlines():
        m = CALL.match(line)
        if not m:
            continue
        name, _, path = m.groups()
        base = os.path.basename(path)
        if not (DATA_FILE.search(base) or (with_indexes and INDEX_FILE.search(base))):
            continue
        if name in WRITES:
            pending[path] = line.strip()
        elif name in SYNCS:
            pending.pop(path, None)
    return pending


class SyncAfterLastWrite(IntegrityTest):
    # The commands that write index files as their result (not as a follower of a record
    # change, which the program can redo from the records) must sync those too.
    WHOLE_INDEXES = ('pack', 'reindex')
    CASES = [
        ('append', ['append', 'book.dbf', 'FIRST=New', 'LAST=Aanew', 'MEMO=a new memo']),
        ('set', ['set', 'book.dbf', '2', 'LAST=Zzz', 'MEMO=a changed memo ' * 50 + 'end']),
        ('pack', ['pack', 'book.dbf']),
        ('reindex', ['reindex', 'book.dbf']),
        ('export --dbf', ['export', 'book.dbf', 'copy.dbf', '--dbf']),
        ('export --csv', ['export', 'book.dbf', 'copy', '--csv']),
        ('append-text', ['append-text', 'book.dbf', 'text', '--csv']),
    ]

    def test_every_written_file_is_synced(self):
        support.require_strace(self)
        for label, args in self.CASES:
            with self.subTest(label):
                folder = self.path(label.replace(' ', '_'))
                os.mkdir(folder)
                table = os.path.join(folder, 'book.dbf')
                support.make_addressbook(table, 5)
                self.tool_ok('delete', table, '4')
                with open(os.path.join(folder, 'text.TXT'), 'w') as f:
                    f.write('"","Text","","Person"\r\n')
                trace = os.path.join(folder, '.trace')
                r = support.run([support.STRACE, '-f', '-y', '-o', trace, '-e',
                                 'trace=' + ','.join(WRITES + SYNCS), support.TOOL, *args],
                                cwd=folder)
                self.assertEqual(r.returncode, 0, r)
                with open(trace) as f:
                    text = f.read()
                os.unlink(trace)
                unsynced = sorted(os.path.basename(p) for p in
                                  unsynced_files(text, label in self.WHOLE_INDEXES))
                self.assertEqual(unsynced, [], '%s leaves its last writes unsynced' % label)


if __name__ == '__main__':
    support.main()
