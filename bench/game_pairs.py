#!/usr/bin/env python3
"""Two programs on the bench's game, paired: `-j 4 -d OUT` over its 500
files, on CPUs 0-3, into a fresh folder or over the outputs of the run
before.

    python3 bench/game_pairs.py A B [ROUNDS] [fresh|existing] [GAME]

Each round runs A, B and A again (the A/A control), in one order on even
rounds and in the reverse order on odd ones, each into a folder of its own.
It prints the median of B/A and of A/A over the rounds, with their
quartiles: B differs from A only where its ratio clears the control's
spread. GAME is a folder of scenario files (default: made in a temporary
folder by `build-bench/bench/quolvex_bench game`).
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def quartiles(values):
    ordered = sorted(values)
    return statistics.median(ordered), ordered[len(ordered) // 4], ordered[3 * len(ordered) // 4]


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    a, b = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 15
    mode = sys.argv[4] if len(sys.argv) > 4 else "existing"
    work = tempfile.mkdtemp(prefix="quolvex-pairs-")
    try:
        game = sys.argv[5] if len(sys.argv) > 5 else os.path.join(work, "game")
        if len(sys.argv) <= 5:
            bench = os.path.join(HERE, "..", "build-bench", "bench", "quolvex_bench")
            subprocess.run([bench, "game", game], check=True, stdout=subprocess.DEVNULL)
        files = sorted(os.path.join(game, name) for name in os.listdir(game))

        def run(program, out):
            if mode == "fresh":
                shutil.rmtree(out, ignore_errors=True)
            start = time.perf_counter()
            subprocess.run(["taskset", "-c", "0-3", program, "-j", "4", "-d", out] + files,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
            return time.perf_counter() - start

        sides = [("A", a, os.path.join(work, "a")), ("B", b, os.path.join(work, "b")),
                 ("C", a, os.path.join(work, "c"))]
        for _, program, out in sides:  # the outputs a run "over existing" replaces
            run(program, out)
        versus, control = [], []
        for number in range(rounds):
            order = sides if number % 2 == 0 else list(reversed(sides))
            took = {name: run(program, out) for name, program, out in order}
            versus.append(took["B"] / took["A"])
            control.append(took["C"] / took["A"])
        print("%s, %d rounds: B/A %.3f (quartiles %.3f-%.3f), A/A %.3f (%.3f-%.3f)" %
              ((mode, rounds) + quartiles(versus) + quartiles(control)))
    finally:
        shutil.rmtree(work)
    return 0


if __name__ == "__main__":
    sys.exit(main())
