#!/usr/bin/env python3
"""The harness's own starts are race-free and clean up however a script ends:
virtual-serial.sh with-simulator waits for a simulator that is slow to create
its output file and slow to write it (slow_create_shim.c makes the first of
these moments certain), and it, with-xvfb.sh and full-disk.sh leave no
process, port or folder behind after their command ends, after it fails, after
a failed start, and after the script is stopped with TERM or INT; a port
that a command under virtual-serial.sh run plugged goes however the command
ends. Needs root and mount namespaces, as the tests on the virtual serial port
do; skips without them.
usage: harness_scripts_test.py SUPPORT_DIR VSERIAL_SHIM SLOW_CREATE_SHIM DEVSIM"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

SUPPORT, SHIM, SLOW_SHIM, DEVSIM = sys.argv[1:5]
VSERIAL = os.path.join(SUPPORT, "virtual-serial.sh")
WITH_XVFB = os.path.join(SUPPORT, "with-xvfb.sh")
FULL_DISK = os.path.join(SUPPORT, "full-disk.sh")
# Reached only when something is broken; a loaded machine stays well inside.
LIMIT_S = 120


def namespaces_here():
    if os.geteuid() != 0:
        return False
    return subprocess.run(["unshare", "--mount", "--propagation", "private", "true"],
                          stderr=subprocess.DEVNULL).returncode == 0


def session_members(session):
    """The processes of a session that still run (a zombie has ended)."""
    members = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        # After the name: state, parent, group, session.
        if fields[0] != "Z" and int(fields[3]) == session:
            members.append(int(entry))
    return members


@unittest.skipUnless(namespaces_here(), "needs root and a private mount namespace")
class HarnessScripts(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="harness-test.")
        self.port = f"ttyVSIMH{os.getpid()}"
        self.started = []
        # A simulator that starts as devsim after a pause (a loaded machine's slow start).
        self.slow_devsim = self.script("slow-devsim", f"sleep 1\nexec '{DEVSIM}' \"$@\"\n")

    def tearDown(self):
        # What a failed case found left is cleared, so that one case's fault
        # never stands in the next one's way.
        for process in self.started:
            for pid in session_members(process.pid):
                os.kill(pid, signal.SIGKILL)
            process.stdin.close()
        link = f"/dev/{self.port}"
        if os.path.islink(link) and os.readlink(link).startswith("/dev/pts/"):
            os.unlink(link)
        shutil.rmtree(self.tmp)

    def script(self, name, body):
        path = os.path.join(self.tmp, name)
        with open(path, "w") as f:
            f.write("#!/bin/sh\n" + body)
        os.chmod(path, 0o755)
        return path

    def with_simulator(self, devsim, command):
        return [VSERIAL, "run", "--shim", SHIM, "--preload-first", SLOW_SHIM, "--",
                VSERIAL, "with-simulator", "--devsim", devsim, "--name", self.port, "--", *command]

    def start(self, args):
        """The script in a session of its own (whatever it leaves stays in
        it), its output to a pipe (the command's first line is read from it)
        and its error output to a file (which a process it leaves may hold
        open). A keyboard's interrupt reaches it as it reaches a command in a
        terminal, even where this test runs with it ignored (beside a script's
        other work)."""
        # The script's folders go to a folder of its own (TMPDIR), so that
        # what it leaves is seen beside the runs of other tests and scripts.
        self.folders = tempfile.mkdtemp(dir=self.tmp)
        env = dict(os.environ, TMPDIR=self.folders)
        env.pop("XDG_RUNTIME_DIR", None)
        self.errors = open(os.path.join(self.folders + ".errors"), "w+")
        process = subprocess.Popen(args, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=self.errors,
                                   text=True, env=env, start_new_session=True,
                                   preexec_fn=lambda: signal.signal(signal.SIGINT, signal.SIG_DFL))
        self.started.append(process)
        return process

    def finish(self, process):
        """The script's status and error output, once it has ended. Its
        input stays open: a command still reading it has not been ended."""
        try:
            process.wait(timeout=LIMIT_S)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
            self.fail(f"the script did not end within {LIMIT_S} s")
        finally:
            process.stdout.close()
            self.errors.seek(0)
            err = self.errors.read()
            self.errors.close()
        return process.returncode, err

    def assert_nothing_left(self, process, stopped=()):
        """The processes that the script ends itself (stopped) have gone by its
        end, and so have its folders and the port; the rest of its session
        (one that passes on the command's error output to its end) goes once
        its input ends."""
        self.assertEqual([p for p in stopped if p in session_members(process.pid)], [], "processes left running")
        self.assertEqual(os.listdir(self.folders), [], "folders left behind")
        self.assertFalse(os.path.lexists(f"/dev/{self.port}"), "the port left plugged")
        deadline = time.monotonic() + LIMIT_S
        while session_members(process.pid) and time.monotonic() < deadline:
            time.sleep(0.05)
        self.assertEqual(session_members(process.pid), [], "processes left running")

    def test_a_slow_simulator_is_waited_for_and_every_end_leaves_nothing(self):
        # How the script ends: its command's end, a signal to it, or one to
        # its whole process group (as timeout and a terminal's Ctrl-C send
        # it), and its status then.
        ends = [
            ("its command ends", None, False, 0),
            ("its command fails", None, False, 7),
            ("it is stopped with TERM", signal.SIGTERM, False, 143),
            ("it is stopped with INT", signal.SIGINT, False, 130),
            ("its process group is stopped with TERM", signal.SIGTERM, True, 143),
            ("its process group is stopped with INT", signal.SIGINT, True, 130),
        ]
        for name, stop, group, status in ends:
            with self.subTest(name):
                # The command finds the port and the simulator's control
                # socket, says so with its process and the simulator's, and
                # then ends or waits for its input to end.
                command = self.script("command", f"""
[ -L /dev/{self.port} ] || exit 3
env -u LD_PRELOAD '{DEVSIM}' ctl "$BRENLOW_DEVSIM_CONTROL" state >/dev/null || exit 4
echo "ready $$ $(pgrep -s 0 -x devsim)"
{"exit 7" if status == 7 else "exec cat"}
""")
                process = self.start(self.with_simulator(self.slow_devsim, [command]))
                first = process.stdout.readline().split()
                if stop and first and group:
                    os.killpg(process.pid, stop)
                elif stop and first:
                    process.send_signal(stop)
                else:
                    process.stdin.close()
                code, err = self.finish(process)
                self.assertEqual(first[:1], ["ready"], err)
                self.assertEqual(len(first), 3, f"no simulator: {first}")
                self.assert_nothing_left(process, [int(pid) for pid in first[1:]])
                self.assertEqual(code, status, err)

    def test_a_failed_start_leaves_nothing(self):
        # A simulator that ends before it is ready; one that names a port
        # that is no pseudo-terminal, so that plugging it in fails.
        simulators = {
            "it ends at once": "exit 1\n",
            "its port cannot be plugged": "printf 'pty /dev/null\\ncontrol %s\\n' \"$2\"\nexec tail -f /dev/null\n",
        }
        for name, body in simulators.items():
            with self.subTest(name):
                process = self.start(self.with_simulator(self.script("devsim", body), ["true"]))
                code, err = self.finish(process)
                self.assert_nothing_left(process)
                self.assertNotEqual(code, 0)
                self.assertIn("virtual-serial:", err)
                self.assertNotIn("unbound variable", err)

    def test_a_port_plugged_by_a_command_that_is_killed_goes_with_it(self):
        # A test over the port that dies (a sanitizer's abort, a kill) never
        # unplugs its port itself; its status still says how it ended.
        primary, secondary = os.openpty()
        try:
            pty = os.ttyname(secondary)
            command = self.script("command", f"'{VSERIAL}' plug {self.port} {pty} && kill -KILL $$\n")
            process = self.start([VSERIAL, "run", "--shim", SHIM, "--", command])
            code, err = self.finish(process)
        finally:
            os.close(primary)
            os.close(secondary)
        self.assert_nothing_left(process)
        self.assertEqual(code, -signal.SIGKILL, err)

    def test_an_x_server_and_a_full_disk_stopped_with_term_leave_nothing(self):
        wrappers = {
            "with-xvfb.sh": [WITH_XVFB],
            "full-disk.sh": [FULL_DISK, "run", "--"],
        }
        for name, wrapper in wrappers.items():
            with self.subTest(name):
                # The command says it runs with what its script gave it, with
                # the processes of the session, then waits for its input to end.
                command = self.script("command", 'echo "ready $(pgrep -s 0 | tr "\\n" " ")"\nexec cat\n')
                process = self.start(wrapper + [command])
                first = process.stdout.readline().split()
                if first:
                    process.send_signal(signal.SIGTERM)
                code, err = self.finish(process)
                self.assertEqual(first[:1], ["ready"], err)
                self.assert_nothing_left(process, [int(pid) for pid in first[1:] if int(pid) != process.pid])
                self.assertEqual(code, 143, err)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
