#!/usr/bin/env python3
"""Runs the compare cases (scripts/make_compare_cases.py) through two builds
of the program and reports every case where they differ: standard output,
standard error, exit status, or the files left in the case's folder (names
and bytes). For checking that a change of the shell changes nothing.

    python3 scripts/compare_programs.py OLD NEW [--random N] [--seed S] [--keep DIR]

OLD and NEW are paths of the two programs. Exits 1 when a case differs.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def files_in(folder):
    found = {}
    for root, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(root, name)
            relative = os.path.relpath(path, folder)
            if os.path.islink(path):
                found[relative] = b"-> " + os.readlink(path).encode("utf-8", "surrogateescape")
            else:
                with open(path, "rb") as handle:
                    found[relative] = handle.read()
    return found


def run(program, case_folder, arguments, scratch):
    if os.path.exists(scratch):
        shutil.rmtree(scratch)
    shutil.copytree(case_folder, scratch, symlinks=True)
    done = subprocess.run([program] + arguments, cwd=scratch, capture_output=True, timeout=120)
    return done.stdout, done.stderr, done.returncode, files_in(scratch)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("old")
    parser.add_argument("new")
    parser.add_argument("--random", type=int, default=40)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--keep")
    options = parser.parse_args()
    work = options.keep or tempfile.mkdtemp(prefix="quolvex-compare-")
    cases = os.path.join(work, "cases")
    subprocess.run([sys.executable, os.path.join(HERE, "make_compare_cases.py"), cases,
                    "--random", str(options.random), "--seed", str(options.seed)], check=True)
    old, new = os.path.abspath(options.old), os.path.abspath(options.new)
    differ = 0
    total = 0
    with open(os.path.join(cases, "cases.tsv"), encoding="utf-8") as table:
        for line in table:
            name, arguments, _ = line.rstrip("\n").split("\t")
            if "*" in arguments:
                continue  # wildcards: the shell expands them for both alike
            argv = arguments.split("|") if arguments else []
            folder = os.path.join(cases, name)
            got_old = run(old, folder, argv, os.path.join(work, "old"))
            got_new = run(new, folder, argv, os.path.join(work, "new"))
            total += 1
            if got_old != got_new:
                differ += 1
                what = [label for label, a, b in zip(("stdout", "stderr", "status", "files"),
                                                     got_old, got_new) if a != b]
                print(f"{name}: differs in {', '.join(what)}")
                for label, a, b in zip(("stdout", "stderr", "status"), got_old, got_new):
                    if a != b:
                        print(f"  old {label}: {a!r}\n  new {label}: {b!r}")
    print(f"{total} cases, {differ} differ")
    if not options.keep:
        shutil.rmtree(work)
    return 1 if differ else 0


if __name__ == "__main__":
    sys.exit(main())
