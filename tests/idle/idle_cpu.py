#!/usr/bin/env python3
# The idle program costs no CPU: started headless on a fresh table, it is left alone for ten
# seconds once its record view is up, and the processor time it used then is read from /proc.
# Usage: idle_cpu.py <program>
import os
import subprocess
import sys
import tempfile
import time

IDLE_SECONDS = 10
# A loop that sleeps until an event wakes it uses next to nothing; one that polls every few
# milliseconds uses a quarter of a second and more in that time.
MAX_CPU_SECONDS = 0.05


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    ticks = int(fields[11]) + int(fields[12])  # utime, stime
    return ticks / os.sysconf("SC_CLK_TCK")


def wait_for(path, text, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if os.path.exists(path) and text in open(path).read():
            return True
        time.sleep(0.1)
    return False


def main():
    program = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as root:
        home = os.path.join(root, "home")
        windir = os.path.join(root, "win")
        os.makedirs(home)
        os.makedirs(windir)
        commands = os.path.join(root, "commands")
        log = os.path.join(root, "log")
        # The last line: the seam has nothing left to do and takes no more turns.
        with open(commands, "w") as f:
            f.write("wait window view visible=1 20000\nlog started\n")
        env = dict(os.environ, HOME=home, ROSTELLE_WINDIR=windir, QT_QPA_PLATFORM="offscreen",
                   ROSTELLE_AUTOMATION=commands, ROSTELLE_AUTOMATION_LOG=log)
        proc = subprocess.Popen([program], cwd=root, env=env, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        try:
            if not wait_for(log, "text=started", 30):
                print("the program did not start")
                return 1
            time.sleep(1)  # start-up's last events settle
            before = cpu_seconds(proc.pid)
            time.sleep(IDLE_SECONDS)
            used = cpu_seconds(proc.pid) - before
            print(f"idle for {IDLE_SECONDS} s: {used:.3f} s of CPU")
            if proc.poll() is not None:
                print("the program ended while idle")
                return 1
            return 0 if used <= MAX_CPU_SECONDS else 1
        finally:
            proc.kill()
            proc.wait()


if __name__ == "__main__":
    sys.exit(main())
