#!/usr/bin/python3
# The table view on a small and a big table, headless: opening it, 100 x PgDn, Ctrl+PgDn and the
# vertical thumb released at 50, each timed by the automation seam's clock inside the program.
# Each should cost a screenful of record reads and one ordinal query, so both sizes should give
# nearly the same figures. Needs a build with -DROSTELLE_AUTOMATION=ON.
# The last row is what 100 seam lines cost by themselves (each line takes one idle turn).
# Usage: tableview_bench.py BUILD-DIR [RECORDS...]   (default 1000 1000000)
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from first_start import fill_table  # noqa: E402

STEPS = ['open', '100 x PgDn', 'Ctrl+PgDn', 'thumb at 50', '100 idle turns']


def run(build, records):
    with tempfile.TemporaryDirectory() as home:
        table = os.path.join(home, 'velradd.dbf')
        tool = os.path.join(build, 'src/tool/rostelle-tool')
        subprocess.run([tool, 'new', 'addressbook', table], check=True)
        fill_table(table, records)
        subprocess.run([tool, 'reindex', table], check=True, stdout=subprocess.DEVNULL)
        # The fixture's pages reach the disk now, not inside the first save the view's command
        # makes (which syncs the table).
        os.sync()
        windir = os.path.join(home, 'win')
        os.makedirs(windir)
        with open(os.path.join(windir, 'VELR.INI'), 'w') as f:
            f.write('[ZUD]\nLastDbfName=%s\nLastDbfType=         0\nLastIndex=         3\n'
                    % table)
        lines = ['clock', 'choose view 4201', 'wait grid open=1 60000', 'clock']
        lines += ['key tableview 0 PgDn'] * 100 + ['clock']
        lines += ['key tableview 0 Ctrl+PgDn', 'clock']
        lines += ['scroll tableview v thumbposition 50', 'clock']
        # What 100 seam lines cost by themselves, to read the PgDn figure against.
        lines += ['log turn'] * 100 + ['clock', 'grid', 'quit']
        commands = os.path.join(home, 'commands.txt')
        with open(commands, 'w') as f:
            f.write('\n'.join(lines) + '\n')
        run_dir = os.path.join(home, 'run')
        os.makedirs(run_dir, mode=0o700)
        env = dict(os.environ, HOME=home, ROSTELLE_WINDIR=windir, XDG_RUNTIME_DIR=run_dir,
                   QT_QPA_PLATFORM='offscreen', ROSTELLE_AUTOMATION=commands)
        subprocess.run([os.path.join(build, 'rostelle')], env=env, check=True, timeout=600)
        with open(commands + '.out') as f:
            log = f.read().splitlines()
        clocks = [int(l.split('us=')[1]) for l in log if l.startswith('clock')]
        if len(clocks) != 6 or any(l.startswith(('error', 'wait')) and 'timeout' in l
                                   for l in log):
            sys.exit('the run did not go through: %s' % '\n'.join(log))
        return [(b - a) / 1000.0 for a, b in zip(clocks, clocks[1:])]


def main():
    build = sys.argv[1]
    sizes = [int(n) for n in sys.argv[2:]] or [1000, 1000000]
    results = {n: run(build, n) for n in sizes}
    print('%-12s' % 'step' + ''.join('%16s' % ('%d records' % n) for n in sizes))
    for i, step in enumerate(STEPS):
        print('%-12s' % step + ''.join('%13.1f ms' % results[n][i] for n in sizes))


if __name__ == '__main__':
    main()
