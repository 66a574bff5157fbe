#!/usr/bin/env python3
"""The progress line of long work, run as a user meets it: on a terminal's
standard error (a pseudo-terminal) with a slow input, through a pipe, and
under the menu's command 5, whose standard output stays as it is.

usage: progress_test.py TEXTAN [TEST]..."""

import os
import pty
import select
import signal
import subprocess
import sys
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import corpus_test  # noqa: E402 (its scratch folders)

TEXTAN = None


def read_terminal(master):
    """What the program writes on a pseudo-terminal, until its other end closes
    (or nothing comes for half a minute)."""
    shown = b""
    while True:
        ready, _, _ = select.select([master], [], [], 30)
        try:
            chunk = os.read(master, 4096) if ready else b""
        except OSError:  # the terminal's other end is closed
            chunk = b""
        if not chunk:
            return shown
        shown += chunk


class Progress(unittest.TestCase):
    """A slow input (a FIFO fed in steps) with standard error on a terminal."""

    setUp = corpus_test.Corpus.setUp

    def slow_run(self, args, stderr_on_terminal, steps=4, pause=0.6):
        fifo = os.path.join(self.dir, "fifo")
        os.mkfifo(fifo)

        def feed():
            with open(fifo, "wb") as f:
                for i in range(steps):
                    f.write(("слово %d други думи\n" % i).encode() * 50)
                    f.flush()
                    time.sleep(pause)

        feeder = threading.Thread(target=feed)
        feeder.start()
        if stderr_on_terminal:
            master, slave = pty.openpty()
            process = subprocess.Popen([TEXTAN] + args + [fifo], stdout=subprocess.PIPE, stderr=slave,
                                       stdin=subprocess.DEVNULL)
            os.close(slave)
            errors = b""
            while True:
                ready, _, _ = select.select([master], [], [], 30)
                if not ready:
                    break
                try:
                    chunk = os.read(master, 4096)
                except OSError:  # the terminal's other end is closed
                    break
                if not chunk:
                    break
                errors += chunk
            out = process.stdout.read()
            process.stdout.close()
            process.wait(30)
            os.close(master)
        else:
            process = subprocess.run([TEXTAN] + args + [fifo], capture_output=True, timeout=60)
            out, errors = process.stdout, process.stderr
        feeder.join()
        os.unlink(fifo)
        return out, errors

    def test_the_line_shows_on_a_terminal_and_is_erased(self):
        out, errors = self.slow_run(["-d", "--format=tsv"], True)
        self.assertEqual(out, "200\tслово\n50\t0\n200\tдруги\n200\tдуми\n50\t1\n50\t2\n50\t3\n".encode())
        self.assertIn(b"\rtextan: ", errors)
        self.assertIn(b"/s", errors)
        # Erased: the last thing on the line is blanks, and the cursor back at its start.
        self.assertTrue(errors.endswith(b"\r"), errors)
        self.assertEqual(errors.rstrip(b"\r").rsplit(b"\r", 1)[-1].strip(b" "), b"", errors)

    def test_nothing_through_a_pipe_or_when_turned_off(self):
        for args, on_terminal in [(["-d", "--format=tsv"], False), (["-d", "--no-progress", "--format=tsv"], True)]:
            with self.subTest(args=args, terminal=on_terminal):
                out, errors = self.slow_run(args, on_terminal, steps=3)
                self.assertEqual(errors, b"")
                self.assertTrue(out.startswith("150\tслово\n".encode()))

    def test_progress_forces_it_through_a_pipe(self):
        out, errors = self.slow_run(["-d", "--progress", "--format=tsv"], False)
        self.assertIn(b"\rtextan: ", errors)

    def test_lines_written_as_they_come_never_follow_the_line(self):
        # --per-file writes each file's lines once it is read: on a terminal
        # that shows standard output and standard error alike, the progress
        # line drawn during the slow file is erased before they go out.
        def screen(stream):
            """The rows a terminal shows of `stream`, their trailing blanks left out."""
            rows, row, column = [], [], 0
            for char in stream.decode():
                if char == "\r":
                    column = 0
                elif char == "\n":
                    rows.append("".join(row).rstrip(" "))
                    row, column = [], 0
                else:
                    row[column:column + 1] = [char]
                    column += 1
            if "".join(row).strip(" "):
                rows.append("".join(row).rstrip(" "))
            return rows

        for name, text in [("a.txt", "алфа бета\n"), ("b.txt", "гама\n")]:
            with open(os.path.join(self.dir, name), "w") as f:
                f.write(text)
        fifo = os.path.join(self.dir, "fifo")
        for jobs in ["1", "2"]:
            with self.subTest(jobs=jobs):
                os.mkfifo(fifo)

                def feed():
                    with open(fifo, "wb") as f:
                        for i in range(4):
                            f.write(("слово %d\n" % i).encode() * 50)
                            f.flush()
                            time.sleep(0.6)

                feeder = threading.Thread(target=feed)
                feeder.start()
                master, slave = pty.openpty()
                process = subprocess.Popen([TEXTAN, "-d", "--per-file", "--format=tsv", "--progress", "-j", jobs,
                                            "a.txt", "fifo", "b.txt"], stdout=slave, stderr=slave,
                                           stdin=subprocess.DEVNULL, cwd=self.dir)
                os.close(slave)
                shown = read_terminal(master)
                process.wait(30)
                os.close(master)
                feeder.join()
                os.unlink(fifo)
                self.assertIn(b"\rtextan: ", shown)
                expected = ["a.txt\t1\tалфа", "a.txt\t1\tбета", "fifo\t200\tслово"]
                expected += ["fifo\t50\t%d" % i for i in range(4)] + ["b.txt\t1\tгама"]
                self.assertEqual(screen(shown), expected, shown)

    def test_the_menus_build_shows_it_on_standard_error_alone(self):
        # The menu reads only regular files, so the build is made slow by
        # stopping the process while its file is half read: after a pause
        # longer than the line's delay, the next block read draws it.
        if not os.path.isdir("/proc/self/fdinfo"):
            print("no /proc/PID/fdinfo to see how far a read has got: the menu's progress line is not tried")
            return
        big = os.path.realpath(os.path.join(self.dir, "big.txt"))
        with open(big, "wb") as f:
            f.write("котка куче слон мишка\n".encode() * 2_000_000)
        size = os.path.getsize(big)
        session = b"1\n2\nbig.txt\n5\n9\n"

        def position_in(pid):
            """How far the program has read the big file; None when it has it not open."""
            try:
                for fd in os.listdir("/proc/%d/fd" % pid):
                    if os.readlink("/proc/%d/fd/%s" % (pid, fd)) == big:
                        with open("/proc/%d/fdinfo/%s" % (pid, fd)) as info:
                            return int(info.readline().split()[1])
            except OSError:
                pass
            return None

        environment = dict(os.environ, LC_ALL="C")

        def one_processor():
            # The build is caught half way by its file's read offset, which
            # only the reading in turn moves: on threads a regular file is
            # read at places of its own. One processor means one thread.
            os.sched_setaffinity(0, {min(os.sched_getaffinity(0))})

        quiet = subprocess.run([TEXTAN], input=session, capture_output=True, timeout=120, cwd=self.dir,
                               env=environment, preexec_fn=one_processor)
        self.assertEqual(quiet.stderr, b"")
        self.assertIn(b"Rechnikyt e syzdaden\n", quiet.stdout)
        for attempt in range(5):
            master, slave = pty.openpty()
            process = subprocess.Popen([TEXTAN], stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=slave,
                                       cwd=self.dir, env=environment, preexec_fn=one_processor)
            os.close(slave)
            out = []
            reader = threading.Thread(target=lambda: out.append(process.stdout.read()))
            reader.start()
            process.stdin.write(session)
            process.stdin.close()
            stopped_half_way = False
            while process.poll() is None and not stopped_half_way:
                at = position_in(process.pid)
                if at is not None and 0 < at < size:
                    os.kill(process.pid, signal.SIGSTOP)
                    at = position_in(process.pid)
                    stopped_half_way = at is not None and 0 < at < size
                    time.sleep(1.3)
                    os.kill(process.pid, signal.SIGCONT)
            errors = read_terminal(master)
            process.wait(60)
            reader.join()
            process.stdout.close()
            os.close(master)
            self.assertEqual(out[0], quiet.stdout)
            if stopped_half_way:
                break
        else:
            self.fail("the build was never caught half way through its file")
        self.assertIn(b"\rtextan: ", errors)
        self.assertIn(b"/s", errors)
        self.assertTrue(errors.endswith(b"\r"), errors)
        self.assertEqual(errors.rstrip(b"\r").rsplit(b"\r", 1)[-1].strip(b" "), b"", errors)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        print(__doc__.splitlines()[-1], file=sys.stderr)
        sys.exit(2)
    TEXTAN = corpus_test.TEXTAN = os.path.abspath(sys.argv.pop(1))
    sys.exit(0 if unittest.main(exit=False, verbosity=1).result.wasSuccessful() else 1)
