#!/usr/bin/env python3
"""Runs moc through a cache of its outputs, shared by every build tree and
clone on this machine.

moc follows every include of a header (Qt's and the standard library's, about
a thousand files for a screen) to learn its macros, which makes it the largest
part of a build whose compiles all hit the compiler cache. An output is kept
with the list of every file moc read and each one's content hash (moc's own
dependency file), and is given back only when each of those files still reads
the same, for the same moc, options, output place and header. Paths under the
source root are stored relative to it, so that another clone shares the
outputs; an output that names the root itself is not kept.

Usage (from the launcher the build writes): moc-cache.py MOC CACHE_DIR ROOT ARGS...
Any call but the build's usual one (-o OUTPUT --output-dep-file ... HEADER)
goes to moc unchanged.
"""
import hashlib
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

FORMAT = "1"
# Outputs of at most this many header and option sets are kept (an output and
# its list of about a thousand files take about 70 kB); the least recently used
# go first.
MOST_KEPT = 2000
ROOT_MARK = "@ROOT@/"


def file_hash(path):
    h = hashlib.blake2b(digest_size=20)
    with open(path, "rb") as f:
        h.update(f.read())
    return h.hexdigest()


def plain_call(args):
    """The output path and the dependency file's path of a usual call, or None."""
    if not args or args[-1].startswith("-") or "--output-dep-file" not in args:
        return None
    output = None
    i = 0
    while i < len(args) - 1:
        a = args[i]
        if a == "-o":
            output = args[i + 1]
            i += 2
            continue
        if a == "--include":
            i += 2
            continue
        if a == "--output-dep-file" or a.startswith(("-D", "-I", "-U")):
            i += 1
            continue
        return None  # anything else (response files, json, another dep file name): no cache
    return (output, output + ".d") if output else None


def read_deps(dep_file):
    """The files a dependency file lists, or None where its form is not the plain one."""
    with open(dep_file, encoding="utf-8") as f:
        text = f.read().replace("\\\n", " ")
    if "\\" in text or text.count(": ") < 1:
        return None
    return text.split(": ", 1)[1].split()


def write_atomically(path, data):
    directory = os.path.dirname(path) or "."
    fd, tmp = tempfile.mkstemp(dir=directory, prefix=".moc-cache-")
    try:
        with os.fdopen(fd, "w", encoding="utf-8", newline="") as f:
            f.write(data)
        os.replace(tmp, path)
    except BaseException:
        os.unlink(tmp)
        raise


def main():
    moc, cache_dir, root = sys.argv[1:4]
    args = sys.argv[4:]
    call = plain_call(args)
    if call is None:
        os.execv(moc, [moc] + args)
    output, dep_file = call
    header = args[-1]
    base = os.path.realpath(root).rstrip("/") + "/"

    def rel(s):
        return s.replace(base, ROOT_MARK)

    def expand(s):
        return s.replace(ROOT_MARK, base)

    try:
        st = os.stat(moc)
        header_hash = file_hash(header)
    except OSError:
        os.execv(moc, [moc] + args)  # moc says what is missing
    key = hashlib.blake2b(digest_size=20)
    for part in [FORMAT, moc, str(st.st_size), str(st.st_mtime_ns), header_hash] + [rel(a) for a in args]:
        key.update(part.encode() + b"\0")
    entries = os.path.join(cache_dir, key.hexdigest())

    hashes = {}

    def digest(path):
        if path not in hashes:
            try:
                hashes[path] = file_hash(path)
            except OSError:
                hashes[path] = None
        return hashes[path]

    # A kept output whose every input still reads the same is moc's output.
    try:
        names = sorted(os.listdir(entries))
    except OSError:
        names = []
    for name in names:
        try:
            with open(os.path.join(entries, name), encoding="utf-8") as f:
                entry = json.load(f)
        except (OSError, ValueError):
            continue
        if all(digest(expand(p)) == d for p, d in entry["deps"]):
            try:
                os.utime(entries)  # recently used: trimmed last
            except OSError:
                pass
            write_atomically(output, entry["output"])
            write_atomically(dep_file, expand(entry["dep_file"]))
            sys.stderr.write(entry["stderr"])
            return 0

    started = time.time_ns()
    run = subprocess.run([moc] + args, stderr=subprocess.PIPE)
    stderr = run.stderr.decode("utf-8", "replace")
    sys.stderr.write(stderr)
    if run.returncode != 0:
        return run.returncode
    try:
        with open(output, encoding="utf-8", newline="") as f:
            text = f.read()
        with open(dep_file, encoding="utf-8", newline="") as f:
            dep_text = f.read()
        deps = read_deps(dep_file)
    except (OSError, UnicodeDecodeError):
        return 0
    if deps is None or base in text or header not in deps:
        return 0
    # A file changed while moc ran may not be what moc read: keep nothing then.
    try:
        if any(os.stat(p).st_mtime_ns >= started for p in deps):
            return 0
    except OSError:
        return 0
    hashes.clear()  # what moc read now, not what an earlier entry's check read
    digests = [[rel(p), digest(p)] for p in deps]
    if any(d is None for _, d in digests):
        return 0  # a listed file that cannot be read: keep nothing
    entry = json.dumps({"deps": digests, "output": text, "dep_file": rel(dep_text), "stderr": stderr})
    name = hashlib.blake2b(entry.encode(), digest_size=16).hexdigest() + ".json"
    try:
        os.makedirs(entries, exist_ok=True)
        write_atomically(os.path.join(entries, name), entry)
        trim(cache_dir)
    except OSError:
        pass  # a cache that cannot be written only costs the next build time
    return 0


def trim(cache_dir):
    keys = os.listdir(cache_dir)
    if len(keys) <= MOST_KEPT:
        return
    used = []
    for k in keys:
        try:
            used.append((os.stat(os.path.join(cache_dir, k)).st_mtime_ns, k))
        except OSError:
            pass
    for _, k in sorted(used)[: len(used) - MOST_KEPT * 3 // 4]:
        shutil.rmtree(os.path.join(cache_dir, k), ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
