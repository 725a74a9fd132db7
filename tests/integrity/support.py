# Shared helpers of the integrity tests: a temporary directory per test, rostelle-tool run with a
# timeout (a hang is a failure), Address Book tables filled quickly by writing record bytes,
# reading tables with dbfread, and a runner that kills a command at its k-th call of a syscall.
#
# Every script is run as: /usr/bin/python3 SCRIPT.py PATH-TO-ROSTELLE-TOOL [unittest options]
import concurrent.futures
import datetime
import fcntl
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import unittest

from dbfread import DBF

TOOL = None
DEFAULT_TIMEOUT = 30
STRACE = shutil.which('strace')
WORKERS = min(4, os.cpu_count() or 1)

# The syscalls that change files: a kill at each of them must leave the tables whole.
WRITE_SYSCALLS = ('write', 'pwrite64', 'pwritev', 'pwritev2', 'writev', 'fsync', 'fdatasync',
                  'rename', 'renameat', 'renameat2', 'ftruncate', 'truncate', 'unlink', 'unlinkat',
                  'link', 'linkat', 'fallocate', 'sync_file_range')

# The share whose locks the run simulates ('nfs', 'smb'; None: a local disk), through the
# preloaded library that ctest names in LD_PRELOAD for the whole run.
SHARE = os.environ.get('NET_LOCKS') or None

# The lock region of a table file (src/tables/lock_region.h).
LOCK_BASE = 1000000000
OPEN_LOCK_BASE = LOCK_BASE + (1 << 32)
OPEN_SLOTS = 1024
F_OFD_GETLK = getattr(fcntl, 'F_OFD_GETLK', 36)
F_OFD_SETLK = getattr(fcntl, 'F_OFD_SETLK', 37)

# The Address Book fields the tests fill; the rest stay blank.
VALUE_FIELDS = ('FIRST', 'LAST', 'COMPANY', 'TOWN')


def main():
    """Takes the tool path off the command line and runs the script's tests."""
    global TOOL
    if len(sys.argv) < 2:
        print('usage: %s PATH-TO-ROSTELLE-TOOL [unittest options]' % sys.argv[0])
        sys.exit(2)
    TOOL = os.path.abspath(sys.argv.pop(1))
    # The program's settings file goes to a directory of its own, never the user's.
    settings = tempfile.mkdtemp(prefix='rostelle-settings-')
    os.environ['ROSTELLE_WINDIR'] = settings
    try:
        unittest.main(verbosity=2)
    finally:
        shutil.rmtree(settings, ignore_errors=True)


class Result:
    def __init__(self, returncode, out, err, timed_out=False, truncated=False):
        self.returncode = returncode
        self.out = out
        self.err = err
        self.timed_out = timed_out
        self.truncated = truncated

    def __repr__(self):
        return 'Result(rc=%r, out=%r, err=%r, timed_out=%r, truncated=%r)' % (
            self.returncode, self.out[:300], self.err[:300], self.timed_out, self.truncated)


def run(args, cwd=None, timeout=DEFAULT_TIMEOUT, preexec_fn=None, env=None):
    """Runs a command to its end within `timeout` seconds (killed and marked timed out after)."""
    try:
        p = subprocess.run(args, cwd=cwd, capture_output=True, timeout=timeout,
                           preexec_fn=preexec_fn, env=env)
    except subprocess.TimeoutExpired as e:
        return Result(None, _text(e.stdout), _text(e.stderr), timed_out=True)
    return Result(p.returncode, _text(p.stdout), _text(p.stderr))


def tool(*args, **kwargs):
    return run([TOOL, *args], **kwargs)


def run_bounded(args, max_bytes, cwd=None, timeout=DEFAULT_TIMEOUT):
    """Runs a command reading at most `max_bytes` of its output; more output, or running past
    `timeout`, kills it. A walk that never ends shows as truncated or timed out."""
    p = subprocess.Popen(args, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    deadline = time.monotonic() + timeout
    chunks, size, truncated, timed_out = [], 0, False, False
    os.set_blocking(p.stdout.fileno(), False)
    while True:
        try:
            chunk = p.stdout.read(65536)
        except BlockingIOError:
            chunk = None
        if chunk:
            chunks.append(chunk)
            size += len(chunk)
            if size > max_bytes:
                truncated = True
                break
            continue
        if chunk == b'':
            break  # end of output
        if time.monotonic() > deadline:
            timed_out = True
            break
        time.sleep(0.005)
    if truncated or timed_out:
        p.kill()
    try:
        _, err = p.communicate(timeout=10)
    except subprocess.TimeoutExpired:
        p.kill()
        _, err = p.communicate()
    return Result(p.returncode, _text(b''.join(chunks)), _text(err), timed_out, truncated)


def _text(data):
    if data is None:
        return ''
    if isinstance(data, str):
        return data
    return data.decode('utf-8', errors='replace')


class IntegrityTest(unittest.TestCase):
    """A test with its own temporary directory, self.dir."""

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix='rostelle-integrity-')
        self.addCleanup(shutil.rmtree, self.dir, True)

    def path(self, *names):
        return os.path.join(self.dir, *names)

    def tool_ok(self, *args, **kwargs):
        r = tool(*args, **kwargs)
        self.assertFalse(r.timed_out, 'rostelle-tool %s did not finish: %r' % (' '.join(args), r))
        self.assertEqual(r.returncode, 0, 'rostelle-tool %s: %r' % (' '.join(args), r))
        return r

    def make_pristine(self, records, deleted=()):
        """A folder self.pristine holding book.dbf of `records` records (sort orders built),
        those numbered in `deleted` marked; for kill sweeps to copy. Returns the table's path."""
        self.pristine = self.path('pristine')
        os.mkdir(self.pristine)
        table = os.path.join(self.pristine, 'book.dbf')
        make_addressbook(table, records)
        for recno in deleted:
            self.tool_ok('delete', table, str(recno))
        return table

    def assertCheckOk(self, table, msg=''):
        r = tool('check', table)
        self.assertFalse(r.timed_out, 'check did not finish %s' % msg)
        self.assertEqual((r.returncode, r.out), (0, 'ok\n'), 'check %s: %r' % (msg, r))


# ---- tables -------------------------------------------------------------------------------

def person(n):
    """The values of record n of a made table: LAST sorts in record order."""
    return {'FIRST': 'First%05d' % n, 'LAST': 'Last%05d' % n, 'COMPANY': 'Company %d' % n,
            'TOWN': 'Town %d' % (n % 7), 'MEMO': 'memo of record %d' % n}


def make_addressbook(path, count, memos=True, rows=None, reindex=True, by_tool=False):
    """Creates an Address Book table with rostelle-tool and writes `count` records (person(n),
    or `rows`) straight into its files (or with `rostelle-tool append` when `by_tool`); then
    builds its sort orders with `reindex`."""
    r = tool('new', 'addressbook', path)
    if r.returncode != 0:
        raise AssertionError('new addressbook %s: %r' % (path, r))
    if rows is None:
        rows = [person(n) for n in range(1, count + 1)]
        if not memos:
            for row in rows:
                del row['MEMO']
    if by_tool:
        for row in rows:
            r = tool('append', path, *['%s=%s' % item for item in row.items()])
            if r.returncode != 0:
                raise AssertionError('append %s: %r' % (path, r))
    else:
        write_records(path, rows)
    if reindex:
        r = tool('reindex', path, timeout=120)
        if r.returncode != 0:
            raise AssertionError('reindex %s: %r' % (path, r))
    return rows


def read_header(data):
    """(record count, header length, record length, [(name, type, offset, width)])."""
    count, header_length, record_length = struct.unpack_from('<IHH', data, 4)
    fields, offset, pos = [], 1, 32
    while pos < header_length and data[pos] != 0x0D:
        name = data[pos:pos + 11].split(b'\0')[0].decode('ascii')
        ftype = chr(data[pos + 11])
        width = data[pos + 16]
        fields.append((name, ftype, offset, width))
        offset += width
        pos += 32
    return count, header_length, record_length, fields


def memo_path(table_path):
    """The memo file beside a table, whatever the case of its extension."""
    base = os.path.splitext(table_path)[0]
    for ext in ('.dbt', '.DBT', '.Dbt'):
        if os.path.exists(base + ext):
            return base + ext
    folder = os.path.dirname(table_path) or '.'
    stem = os.path.basename(base).lower()
    for name in os.listdir(folder):
        if name.lower() == stem + '.dbt':
            return os.path.join(folder, name)
    return None


def write_records(path, rows):
    """Appends records given as {field: text} straight into the table's bytes (memo texts into
    its memo file), as another program would; index files are not touched."""
    with open(path, 'r+b') as f:
        data = f.read()
        count, header_length, record_length, fields = read_header(data)
        memo = memo_path(path)
        memo_file = open(memo, 'r+b') if memo else None
        try:
            records = []
            for row in rows:
                record = bytearray(b' ' * record_length)
                for name, ftype, offset, width in fields:
                    value = row.get(name)
                    if ftype == 'L':
                        record[offset:offset + width] = b'T' if value in ('T', True) else b'F'
                    elif ftype == 'M' and value:
                        block = append_memo(memo_file, value)
                        record[offset:offset + width] = b'%*d' % (width, block)
                    elif ftype == 'D' and value:
                        record[offset:offset + width] = value.replace('-', '').encode('ascii')
                    elif ftype in ('C', 'N') and value:
                        text = value.encode('cp437')[:width]
                        record[offset:offset + len(text)] = text
                records.append(bytes(record))
            f.seek(header_length + count * record_length)
            f.write(b''.join(records) + b'\x1a')
            f.truncate()
            today = datetime.date.today()
            f.seek(1)
            f.write(bytes([today.year - 1900, today.month, today.day]))
            f.write(struct.pack('<I', count + len(rows)))
        finally:
            if memo_file:
                memo_file.close()


def append_memo(memo_file, text):
    """Writes a dBASE III memo at the memo file's next free block; returns the block."""
    memo_file.seek(0)
    block = struct.unpack('<I', memo_file.read(4))[0]
    body = text.replace('\\n', '\r\n').encode('cp437') + b'\x1a\x1a'
    body += b'\0' * (-len(body) % 512)
    memo_file.seek(block * 512)
    memo_file.write(body)
    memo_file.seek(0)
    memo_file.write(struct.pack('<I', block + len(body) // 512))
    return block


def set_field_bytes(path, recno, field, text):
    """Overwrites one C field of record `recno` in place, behind every index's back."""
    with open(path, 'r+b') as f:
        count, header_length, record_length, fields = read_header(f.read(4096))
        for name, ftype, offset, width in fields:
            if name == field:
                value = text.encode('cp437')[:width].ljust(width)
                f.seek(header_length + (recno - 1) * record_length + offset)
                f.write(value)
                return
    raise KeyError(field)


def read_table(path, by_marker=False):
    """The records of a table (deleted ones too) in record order, read with dbfread's field
    parser: C fields trimmed, memos as text ('' for none). As many as the header counts, or
    `by_marker`, as dbfread itself reads them: up to the end-of-file marker or the file's end.
    Reading the table the plain dbfread way (every live and deleted record) must work too."""
    table = DBF(path, encoding='cp437', load=True, char_decode_errors='replace')
    rows = []
    with open(table.filename, 'rb') as infile, table._open_memofile() as memofile:
        parse = table.parserclass(table, memofile).parse
        infile.seek(table.header.headerlen)
        while by_marker or len(rows) < table.header.numrecords:
            flag = infile.read(1)
            if by_marker and flag in (b'', b'\x1a'):
                break
            row = {'_deleted': flag == b'*'}
            for field in table.fields:
                value = parse(field, infile.read(field.length))
                if isinstance(value, str):
                    value = value.rstrip(' ')
                elif value is None:
                    value = ''
                row[field.name] = value
            rows.append(row)
    return rows


def table_shape(path):
    """(header count, whole records in the file) of a table."""
    with open(path, 'rb') as f:
        data = f.read()
    count, header_length, record_length, _ = read_header(data)
    return count, max(0, len(data) - header_length) // record_length


def orders_problems_after_reopen(table):
    """Opens the table through the program (a walk in order 2, which brings every sort order in
    step) and returns what `check` then finds wrong with its sort orders."""
    dump = tool('dump', table, '--order', '2', timeout=20)
    if dump.returncode != 0:
        return ['dump --order 2 afterwards: %r' % dump]
    check = tool('check', table, timeout=20)
    if check.returncode != 0 or check.out != 'ok\n':
        return ['check after dump: %s' % (check.out + check.err).strip().replace('\n', '; ')]
    return []


def snapshot(folder):
    """The bytes of every file in `folder`, by name."""
    files = {}
    for name in sorted(os.listdir(folder)):
        p = os.path.join(folder, name)
        if os.path.isfile(p) and not os.path.islink(p):
            with open(p, 'rb') as f:
                files[name] = f.read()
    return files


def dump_rows(out):
    """The dump lines as (record number, deleted, {field: text})."""
    lines = out.split('\n')
    if lines and lines[-1] == '':
        lines.pop()
    if not lines:
        return []
    names = lines[0].split('\t')
    rows = []
    for line in lines[1:]:
        cells = line.split('\t')
        if len(cells) < 2 or not cells[0].isdigit():
            continue  # a partial last line of a killed walk
        rows.append((int(cells[0]), cells[1] == '*', dict(zip(names, cells[2:]))))
    return rows


# ---- locks -------------------------------------------------------------------------------

def ofd_lock(fd, kind, start, length):
    """An open-file-description lock (struct flock, l_pid 0) on [start, start+length) without
    waiting: kind is fcntl.F_RDLCK, F_WRLCK or F_UNLCK. Raises OSError when it is taken."""
    lock = struct.pack('hhqqi4x', kind, os.SEEK_SET, start, length, 0)
    fcntl.fcntl(fd, F_OFD_SETLK, lock)


class OpenHold:
    """A table held open the way the program holds it: a write lock on a free open slot
    (shared) or on every slot (exclusive), and flock on a local disk."""

    def __init__(self, table, exclusive=False):
        self.fd = os.open(table, os.O_RDWR)
        try:
            if exclusive:
                ofd_lock(self.fd, fcntl.F_WRLCK, OPEN_LOCK_BASE, OPEN_SLOTS)
            else:
                for slot in range(OPEN_SLOTS):
                    try:
                        ofd_lock(self.fd, fcntl.F_WRLCK, OPEN_LOCK_BASE + slot, 1)
                        break
                    except OSError:
                        continue
            if not SHARE:
                fcntl.flock(self.fd, (fcntl.LOCK_EX if exclusive else fcntl.LOCK_SH) |
                            fcntl.LOCK_NB)
        except OSError:
            os.close(self.fd)
            raise

    def close(self):
        os.close(self.fd)


class EarlierCopy:
    """A table held as copies of the program before the lock region held it: flock alone
    (which an NFS or SMB client turns into a lock over the whole file), record locks at
    LOCK_BASE + n, index files locked at byte 0. Raises OSError when the flock is refused."""

    def __init__(self, table, exclusive=False):
        self.fd = os.open(table, os.O_RDWR)
        self.others = []
        try:
            fcntl.flock(self.fd, (fcntl.LOCK_EX if exclusive else fcntl.LOCK_SH) | fcntl.LOCK_NB)
        except OSError:
            os.close(self.fd)
            raise

    def lock_record(self, recno):
        ofd_lock(self.fd, fcntl.F_WRLCK, LOCK_BASE + recno, 1)

    def lock_index(self, path):
        fd = os.open(path, os.O_RDWR)
        self.others.append(fd)
        ofd_lock(fd, fcntl.F_WRLCK, 0, 1)

    def close(self):
        for fd in self.others + [self.fd]:
            os.close(fd)


class WalkHolder:
    """A `dump --order 2` whose output nobody reads: it blocks, holding the table and its
    indexes open, once the pipe is full."""

    def __init__(self, table):
        self.process = subprocess.Popen([TOOL, 'dump', table, '--order', '2'],
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        time.sleep(0.5)

    def close(self):
        self.process.kill()
        self.process.wait(timeout=10)
        self.process.stdout.close()


# ---- kill points --------------------------------------------------------------------------

def require_strace(test):
    if not STRACE:
        test.fail('strace is not installed (scripts/deps.sh lists it)')


def syscall_counts(args, cwd, timeout=DEFAULT_TIMEOUT):
    """How often the command (and its children) makes each syscall, from strace -c."""
    summary = os.path.join(cwd, '.strace-summary')
    p = subprocess.run([STRACE, '-f', '-c', '-U', 'calls,name', '-o', summary, *args], cwd=cwd,
                       capture_output=True, timeout=timeout)
    counts = {}
    with open(summary) as f:
        for line in f:
            parts = line.split()
            if len(parts) == 2 and parts[0].isdigit():
                counts[parts[1]] = int(parts[0])
    os.unlink(summary)
    if p.returncode != 0:
        raise AssertionError('%s failed under strace: %r' % (args, p.stderr))
    return counts


def run_killed_at(args, cwd, syscall, k, timeout=DEFAULT_TIMEOUT):
    """Runs the command under strace, killing it (SIGKILL) at its k-th call of `syscall`.
    Returns (killed, Result)."""
    r = run([STRACE, '-f', '-qq', '-o', '/dev/null', '-e', 'trace=' + syscall,
             '-e', 'inject=%s:signal=KILL:when=%d' % (syscall, k), *args], cwd=cwd,
            timeout=timeout)
    killed = r.returncode in (-signal.SIGKILL, 128 + signal.SIGKILL)
    return killed, r


def kill_sweep(test, pristine, args, verify, syscalls=None):
    """For each write-like syscall the command makes (or `syscalls`), and each k from 1 to the
    number of its calls, copies `pristine` (a folder), runs `args` there killed at the k-th call
    and hands the folder to `verify(folder, syscall, k)`, which returns a list of problems.
    Fails the test with every problem found; returns the number of kills made."""
    require_strace(test)
    probe = tempfile.mkdtemp(prefix='probe-', dir=os.path.dirname(pristine))
    try:
        copy_folder(pristine, probe)
        counts = syscall_counts(args, probe)
    finally:
        shutil.rmtree(probe, ignore_errors=True)
    if syscalls is None:
        syscalls = [s for s in WRITE_SYSCALLS if counts.get(s)]
    jobs = [(s, k) for s in syscalls for k in range(1, counts.get(s, 0) + 2)]

    def one(job):
        syscall, k = job
        folder = tempfile.mkdtemp(prefix='%s-%d-' % (syscall, k), dir=os.path.dirname(pristine))
        try:
            copy_folder(pristine, folder)
            killed, r = run_killed_at(args, folder, syscall, k)
            if r.timed_out:
                return ['%s #%d: the command did not finish' % (syscall, k)]
            if not killed:
                if k <= counts.get(syscall, 0):
                    return []  # fewer calls this time: nothing more to kill
                if r.returncode != 0:
                    return ['%s: unkilled run failed: %r' % (syscall, r)]
                # The run that was not killed is held to the same checks.
                return ['%s unkilled: %s' % (syscall, p[:240])
                        for p in verify(folder, syscall, k)]
            return ['%s #%d: %s' % (syscall, k, p[:240]) for p in verify(folder, syscall, k)]
        finally:
            shutil.rmtree(folder, ignore_errors=True)

    problems = []
    with concurrent.futures.ThreadPoolExecutor(WORKERS) as pool:
        for found in pool.map(one, jobs):
            problems.extend(found)
    if problems:
        shown = problems[:40]
        if len(problems) > len(shown):
            shown.append('... and %d more' % (len(problems) - len(shown)))
        command = ' '.join(os.path.basename(a) if a == TOOL else a[:40] for a in args)
        test.fail('%d problems after kills of %s:\n  %s' % (len(problems), command,
                                                           '\n  '.join(shown)))
    return len(jobs)


def copy_folder(source, target):
    for name in os.listdir(source):
        s = os.path.join(source, name)
        if os.path.isfile(s):
            shutil.copy2(s, os.path.join(target, name))


# ---- resource limits ----------------------------------------------------------------------

def file_size_limit(limit):
    """A preexec_fn: the child may not grow any file past `limit` bytes and gets EFBIG (not
    SIGXFSZ) when it tries."""
    import resource

    def apply():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
    return apply


def umask(mask):
    def apply():
        os.umask(mask)
    return apply
