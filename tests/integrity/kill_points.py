#!/usr/bin/python3
# append and set are all or nothing: killed at every write-like syscall they make, the table read
# by dbfread holds the record whole or not at all, its header count matches its records, other
# memos are intact, and the sort orders agree with the records once the program has opened the
# table again. A full disk (file size limit) refuses the change and leaves every byte as it was.
# Usage: kill_points.py PATH-TO-ROSTELLE-TOOL
import os

import support
from support import IntegrityTest

RECORDS = 3
NEW = {'FIRST': 'Newfirst', 'LAST': 'Aanewlast', 'COMPANY': 'New company', 'TOWN': 'Newtown',
       'MEMO': 'the new memo ' + 'n' * 700}
SET_RECORD = 3


def assignments(values):
    return ['%s=%s' % item for item in values.items()]


def values_of(row):
    return {name: row[name] for name in NEW}


def whole_table_problems(folder, expected_rows, last_choices):
    """What is wrong with the table in `folder`: records 1..len(expected_rows)-1 must be as
    given, the last one one of `last_choices` (None: absent), both as the header's count reads
    them and as dbfread reads them (to the end-of-file marker). The header may count one record
    fewer than the file holds only when that record is whole: written, not yet counted."""
    table = os.path.join(folder, 'book.dbf')
    problems = []
    try:
        views = {'by count': [values_of(r) for r in support.read_table(table)],
                 'by dbfread': [values_of(r) for r in support.read_table(table, by_marker=True)]}
    except Exception as e:  # any failure to read is the finding
        return ['dbfread cannot read the table: %r' % e]
    count, whole = support.table_shape(table)
    if count > whole:
        problems.append('header count %d but only %d records in the file' % (count, whole))
    for view, rows in views.items():
        for n, (got, want) in enumerate(zip(rows, expected_rows[:-1]), start=1):
            if got != want:
                problems.append('%s: record %d changed: %r' % (view, n, got))
        last = rows[len(expected_rows) - 1] if len(rows) >= len(expected_rows) else None
        if len(rows) > len(expected_rows):
            problems.append('%s: %d records, want at most %d' % (view, len(rows),
                                                                 len(expected_rows)))
        if last not in last_choices:
            problems.append('%s: record %d is neither whole nor absent: %r' % (
                view, len(expected_rows), last))
    if problems:
        return problems
    return support.orders_problems_after_reopen(table)


class KillPoints(IntegrityTest):
    def setUp(self):
        super().setUp()
        self.pristine = self.path('pristine')
        os.mkdir(self.pristine)
        self.rows = support.make_addressbook(os.path.join(self.pristine, 'book.dbf'), RECORDS)
        self.old = [values_of(r) for r in self.rows]

    def test_append_is_all_or_nothing(self):
        args = [support.TOOL, 'append', 'book.dbf', *assignments(NEW)]
        kills = support.kill_sweep(
            self, self.pristine, args,
            lambda folder, s, k: whole_table_problems(folder, self.old + [NEW], [None, NEW]))
        self.assertGreater(kills, 5)

    def test_set_is_all_or_nothing(self):
        args = [support.TOOL, 'set', 'book.dbf', str(SET_RECORD), *assignments(NEW)]
        kills = support.kill_sweep(
            self, self.pristine, args,
            lambda folder, s, k: whole_table_problems(folder, self.old,
                                                      [self.old[SET_RECORD - 1], NEW]))
        self.assertGreater(kills, 5)


class FullDisk(IntegrityTest):
    # A file size limit just above the largest table file (the table itself, with this many
    # records): the change cannot grow the table or its memo file.
    RECORDS = 30
    CASES = [
        ('append', ['append', 'book.dbf', *assignments(NEW)]),
        ('set with a long memo', ['set', 'book.dbf', '2', *assignments(NEW),
                                  'MEMO=' + 'long memo ' * 1600 + 'end']),
    ]

    def test_refused_and_unchanged(self):
        table = self.path('book.dbf')
        support.make_addressbook(table, self.RECORDS)
        for name, args in self.CASES:
            with self.subTest(name):
                before = support.snapshot(self.dir)
                limit = max(len(b) for b in before.values()) + 64
                self.assertEqual(max(before, key=lambda n: len(before[n])), 'book.dbf')
                r = support.tool(*args, cwd=self.dir, preexec_fn=support.file_size_limit(limit))
                self.assertFalse(r.timed_out)
                self.assertEqual(r.returncode, 1, r)
                after = support.snapshot(self.dir)
                self.assertEqual(sorted(after), sorted(before), 'files made or removed')
                changed = [n for n in before if before[n] != after[n]]
                self.assertEqual(changed, [], 'files changed by a refused %s' % name)
                self.assertRegex(r.err, '(?i)file too large|no space left|disk', r)
                self.assertEqual(r.err.count('\n'), 1, 'one line: %r' % r.err)


if __name__ == '__main__':
    support.main()
