#!/usr/bin/env python3
"""Interrupts batch runs at random moments and checks what they leave.

Each run converts FILES scenarios with -j 8 over old outputs, and is sent
one of INT, TERM, HUP, QUIT, USR1 and ALRM at a random moment after the
first temporary file (or the first replaced output) appears. Afterwards the
folder must hold no temporary file (no hidden name) and every output must be
the old one or the whole new one. Half of the runs force named temporary
files: the program runs in a mount namespace of its own where /proc/PID/fd
is hidden (root and unshare needed), or, with --portable PROGRAM, that
program (the portable build) runs instead.

usage: interrupt_stress.py [--runs N] [--files N] [--portable PROGRAM] PROGRAM
"""
import argparse
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import scenario_bytes  # noqa: E402

SIGNALS = [signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT, signal.SIGUSR1,
           signal.SIGALRM]
OLD = b"previous output\n"


def long_scenario(messages):
    scene = scenario_bytes.Scene()
    for k in range(messages):
        scene.message("line %d of a long scene, long enough to take a while" % k)
    return scene.finish(end=True)


def converted(program, scenario, work):
    path = os.path.join(work, "probe.txt")
    with open(path, "wb") as out:
        out.write(scenario)
    subprocess.run([program, path], stdout=subprocess.DEVNULL, check=True)
    with open(os.path.join(work, "probe.dat"), "rb") as made:
        return made.read()


def command(program, named, portable, files):
    if named and portable:
        return [portable, "-j", "8"] + files
    if named:
        return ["unshare", "-m", "sh", "-c",
                'mount -t tmpfs none /proc/$$/fd && exec "$0" "$@"', program, "-j", "8"] + files
    return [program, "-j", "8"] + files


def one_run(args, scenario, expected, named, rng):
    work = tempfile.mkdtemp(prefix="quolvex-stress-")
    try:
        names = []
        for k in range(args.files):
            with open(os.path.join(work, "s%d.txt" % k), "wb") as out:
                out.write(scenario)
            with open(os.path.join(work, "s%d.dat" % k), "wb") as out:
                out.write(OLD)
            names.append("s%d.txt" % k)
        run = subprocess.Popen(command(args.program, named, args.portable, names), cwd=work,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               start_new_session=True)
        # The moment: once a temporary file or a new output is there.
        deadline = time.monotonic() + 10
        while run.poll() is None and time.monotonic() < deadline:
            with os.scandir(work) as entries:
                if any(e.name.startswith(".") for e in entries):
                    break
            if os.path.getsize(os.path.join(work, "s0.dat")) != len(OLD):
                break
        time.sleep(rng.uniform(0, 0.03))
        sent = rng.choice(SIGNALS)
        if run.poll() is None:
            os.killpg(run.pid, sent)  # the unshare and sh, if any, pass it on or are gone
        run.wait(timeout=30)
        problems = []
        for entry in os.listdir(work):
            if entry.startswith("."):
                problems.append("temporary file left: " + entry)
            elif entry.endswith(".dat"):
                with open(os.path.join(work, entry), "rb") as made:
                    content = made.read()
                if content not in (OLD, expected):
                    problems.append("%s: %d bytes, neither old nor whole" % (entry, len(content)))
        return sent, run.returncode, problems
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("program")
    parser.add_argument("--runs", type=int, default=100)
    parser.add_argument("--files", type=int, default=500)
    parser.add_argument("--messages", type=int, default=2000)
    parser.add_argument("--portable", help="the portable build, for the named-temporary runs")
    parser.add_argument("--seed", type=int, default=None)
    args = parser.parse_args()
    args.program = os.path.abspath(args.program)
    if args.portable:
        args.portable = os.path.abspath(args.portable)
    rng = random.Random(args.seed)
    scenario = long_scenario(args.messages)
    probe = tempfile.mkdtemp(prefix="quolvex-stress-")
    try:
        expected = converted(args.program, scenario, probe)
    finally:
        shutil.rmtree(probe, ignore_errors=True)
    start = time.monotonic()
    failed = 0
    ended = 0  # by the signal, not finished before it came
    for k in range(args.runs):
        named = k % 2 == 1
        sent, status, problems = one_run(args, scenario, expected, named, rng)
        ended += status == -sent
        if problems:
            failed += 1
            print("run %d (%s, %s, status %s): %s" % (
                k, "named" if named else "as the program", signal.Signals(sent).name, status,
                "; ".join(problems[:3])))
    print("%d runs over %d files (%d ended by the signal): %d left a temporary file or a "
          "broken output, %.1f s" % (args.runs, args.files, ended, failed, time.monotonic() - start))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
