#!/usr/bin/env python3
"""moc's output cache gives back exactly what moc writes, never an output of
other inputs: usage: moc_cache_test.py MOC_CACHE_SCRIPT MOC"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SCRIPT, MOC = sys.argv[1], sys.argv[2]

# The signal list comes from a macro of an included header, as moc reads
# macros from every include: a change there changes moc's output.
HEADER = """#include "Signals.h"
class Counter : public QObject
{
    Q_OBJECT
signals:
    void changed();
    EXTRA_SIGNALS
};
"""


def read(path):
    with open(path) as f:
        return f.read()


class MocCache(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp()
        self.cache = os.path.join(self.tmp, "cache")
        self.runs = os.path.join(self.tmp, "moc-runs")
        # moc through a shim that counts its runs: a hit runs no moc.
        self.moc = os.path.join(self.tmp, "moc")
        with open(self.moc, "w") as f:
            f.write(f"#!/bin/sh\necho run >> '{self.runs}'\nexec '{MOC}' \"$@\"\n")
        os.chmod(self.moc, 0o755)
        self.root = self.tree("one", "void extra();")

    def tearDown(self):
        shutil.rmtree(self.tmp)

    def tree(self, name, extra):
        root = os.path.join(self.tmp, name)
        os.makedirs(os.path.join(root, "src"))
        os.makedirs(os.path.join(root, "build", "gen"))
        with open(os.path.join(root, "src", "Counter.h"), "w") as f:
            f.write(HEADER)
        self.set_signals(root, extra)
        return root

    def set_signals(self, root, extra):
        with open(os.path.join(root, "src", "Signals.h"), "w") as f:
            f.write(f"#define EXTRA_SIGNALS {extra}\n")

    def args(self, root, output):
        return ["-DQT_CORE_LIB", f"-I{root}/src", "--output-dep-file", "-o", output, f"{root}/src/Counter.h"]

    def moc_runs(self):
        return read(self.runs).count("run") if os.path.exists(self.runs) else 0

    def through_cache(self, root):
        """The cache's output and dependency file, then moc's own for the same call."""
        output = os.path.join(root, "build", "gen", "moc_Counter.cpp")
        subprocess.run([sys.executable, SCRIPT, self.moc, self.cache, root] + self.args(root, output), check=True)
        cached = (read(output), read(output + ".d"))
        os.remove(output)
        os.remove(output + ".d")
        subprocess.run([MOC] + self.args(root, output), check=True)
        return cached, (read(output), read(output + ".d"))

    def test_outputs_are_mocs_own_and_follow_every_included_file(self):
        cached, own = self.through_cache(self.root)
        self.assertEqual(cached, own)
        self.assertIn("extra", own[0])
        self.assertEqual(self.moc_runs(), 1)

        cached, own = self.through_cache(self.root)
        self.assertEqual(cached, own)
        self.assertEqual(self.moc_runs(), 1, "the same inputs run moc again")

        # The included header now names another signal: moc runs again.
        self.set_signals(self.root, "void renamed();")
        cached, own = self.through_cache(self.root)
        self.assertEqual(cached, own)
        self.assertIn("renamed", cached[0])
        self.assertNotIn("extra", cached[0])
        self.assertEqual(self.moc_runs(), 2)

        # Both contents stay kept.
        self.set_signals(self.root, "void extra();")
        cached, own = self.through_cache(self.root)
        self.assertEqual(cached, own)
        self.assertEqual(self.moc_runs(), 2)

    def test_another_clone_shares_outputs_with_its_own_paths(self):
        self.through_cache(self.root)
        other = self.tree("two", "void extra();")
        cached, own = self.through_cache(other)
        self.assertEqual(self.moc_runs(), 1)
        self.assertEqual(cached, own)
        self.assertIn(f"{other}/src/Signals.h", cached[1])
        self.assertNotIn(self.root, cached[1])

    def test_a_full_cache_drops_the_least_recently_used_outputs(self):
        self.through_cache(self.root)
        used = os.path.join(self.cache, os.listdir(self.cache)[0])
        for n in range(2000):
            os.makedirs(os.path.join(self.cache, f"old{n:04}"))
            os.utime(os.path.join(self.cache, f"old{n:04}"), ns=(n, n))
        os.utime(used, ns=(0, 0))
        self.through_cache(self.root)  # a hit: recently used now
        self.assertEqual(self.moc_runs(), 1)

        # Another header: a new output, and the cache is trimmed.
        with open(os.path.join(self.root, "src", "Counter.h"), "a") as f:
            f.write("// and one more line\n")
        self.through_cache(self.root)
        kept = set(os.listdir(self.cache))
        self.assertEqual(len(kept), 1500)
        self.assertIn(os.path.basename(used), kept)
        self.assertNotIn("old0000", kept)
        self.assertIn("old1999", kept)

    def test_other_calls_and_failures_reach_moc_unchanged(self):
        output = os.path.join(self.root, "build", "gen", "moc_Counter.cpp")
        plain = [a for a in self.args(self.root, output) if a != "--output-dep-file"]
        subprocess.run([sys.executable, SCRIPT, self.moc, self.cache, self.root] + plain, check=True)
        self.assertTrue(os.path.exists(output))
        self.assertFalse(os.path.exists(self.cache))

        with open(os.path.join(self.root, "src", "Counter.h"), "w") as f:
            f.write("class Broken : public QObject { Q_OBJECT Q_PROPERTY(int) };\n")
        failed = subprocess.run([sys.executable, SCRIPT, self.moc, self.cache, self.root]
                                + self.args(self.root, output), capture_output=True, text=True)
        self.assertNotEqual(failed.returncode, 0)
        self.assertIn("Parse error", failed.stderr)
        self.assertFalse(os.path.exists(self.cache), "a failed run is kept")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
