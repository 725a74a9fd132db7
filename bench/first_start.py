#!/usr/bin/python3
# The program's first start on a table of a million contacts whose sort orders are still to be
# built: the time from launch until the record view answers its first command (headless).
# Usage: first_start.py BUILD-DIR [RECORDS]   (BUILD-DIR holds rostelle and src/tool/rostelle-tool)
import os
import random
import struct
import subprocess
import sys
import tempfile
import time


def field_offsets(header):
    """Name -> (offset in the record, width) from a dBASE III header."""
    offsets, at, pos = {}, 1, 32
    while header[pos] != 0x0D:
        name = header[pos:pos + 11].split(b'\0')[0].decode('ascii')
        width = header[pos + 16]
        offsets[name] = (at, width)
        at += width
        pos += 32
    return offsets


def fill_table(path, records):
    with open(path, 'r+b') as f:
        head = f.read(32)
        header_length, record_length = struct.unpack('<HH', head[8:12])
        f.seek(0)
        header = f.read(header_length)
        fields = field_offsets(header)
        rng = random.Random(1)
        blank = bytearray(b' ' * record_length)
        for name in ('LIST1', 'LIST2', 'LIST3'):
            at, _ = fields[name]
            blank[at] = ord('F')
        chunks = []
        for i in range(records):
            rec = bytearray(blank)
            for name, value in (('FIRST', 'First%05d' % rng.randrange(50000)),
                                ('LAST', 'Last%04d' % rng.randrange(3900)),
                                ('COMPANY', 'Company %d' % rng.randrange(20000)),
                                ('POSTCODE', '%05d' % rng.randrange(100000)),
                                ('TOWN', 'Town %d' % rng.randrange(5000))):
                at, width = fields[name]
                data = value.encode('ascii')[:width]
                rec[at:at + len(data)] = data
            chunks.append(bytes(rec))
        f.seek(header_length)
        f.write(b''.join(chunks) + b'\x1a')
        f.truncate()
        f.seek(4)
        f.write(struct.pack('<I', records))


def main():
    build = sys.argv[1]
    records = int(sys.argv[2]) if len(sys.argv) > 2 else 1000000
    with tempfile.TemporaryDirectory() as home:
        table = os.path.join(home, 'velradd.dbf')
        subprocess.run([os.path.join(build, 'src/tool/rostelle-tool'), 'new', 'addressbook',
                        table], check=True)
        fill_table(table, records)
        commands = os.path.join(home, 'commands.txt')
        with open(commands, 'w') as f:
            f.write('status\nquit\n')
        env = dict(os.environ, HOME=home, ROSTELLE_WINDIR=os.path.join(home, 'win'),
                   QT_QPA_PLATFORM='offscreen', ROSTELLE_AUTOMATION=commands)
        started = time.monotonic()
        subprocess.run([os.path.join(build, 'rostelle')], env=env, check=True, timeout=600)
        elapsed = time.monotonic() - started
        with open(commands + '.out') as f:
            status = f.read().strip()
        built = sorted(n for n in os.listdir(home) if n.startswith('velradd.x'))
        print('first start on %d records: %.2f s (%d order files built; %s)'
              % (records, elapsed, len(built), status))


if __name__ == '__main__':
    main()
