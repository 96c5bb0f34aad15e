#!/usr/bin/env python3
"""The cut by grammar (--natural) against the verb lexicon's cut, in the same run:
times the real factchat executable on the same files in both modes, in turn, and
prints one table.

Workloads, each in a fresh directory with the shipped data files:
  book        "read a file ." of M megabytes of tools/make_text.py prose (--book-mb):
              seconds, peak memory and the facts learnt (a fact a clause under
              --natural), best of --repeat, the two modes taking turns
  statements  a memory.ia of N facts (bench/scale.py's) and S typed everyday
              statements of one to three clauses, piped: the cost of one statement
              is that of S statements less that of one, over S - 1, and the peak
              memory per fact of the memory that results

Usage: bench/natural_cut.py [--book-mb 50] [--sizes 1000000] [--statements 300000]
                            [--repeat 5] [--binary build/factchat]
Build first (cmake --preset default && cmake --build build).
"""

import argparse
import os
import random
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, HERE)
import scale  # noqa: E402  (the scale run's workloads and its way of timing a run)

MODES = (("default", []), ("natural", ["--natural"]))

SUBJECTS = ["my sister", "the cook", "tom", "the match", "my neighbour", "the kids",
            "lena", "the bus driver", "our teacher", "the new shop", "my watch", "i"]
CLAUSES = ["starts at noon", "wrote a letter", "sent a card to her aunt", "made breakfast",
           "likes to cook on sundays", "turned off the lights", "works at the hospital",
           "was late again", "plays tennis every week", "fixed the old bike",
           "walked to school", "stopped at the corner", "can swim very well",
           "has a big garden", "bought fresh bread"]
JOINS = [" and ", " , so ", " but ", " and then "]


def fresh(base, name):
    directory = scale.fresh_directory(base, name)
    for data in ("forms.ia", "tags.ia"):
        shutil.copy(os.path.join(ROOT, "data", data), directory)
    return directory


def facts_in(memory):
    """The facts a memory.ia holds: one object record each."""
    with open(memory, "rb") as file:
        return file.read().count(scale.MARK["a"])


def measure_book(args, base):
    directory = fresh(base, "book")
    text = os.path.join(directory, "prose.txt")
    with open(text, "wb") as out:
        subprocess.run([sys.executable, os.path.join(ROOT, "tools", "make_text.py"),
                        str(args.book_mb)], stdout=out, check=True)
    dialogue = os.path.join(base, "read.in")
    with open(dialogue, "w") as out:
        out.write("bench\nread a file . prose.txt\nbye .\n")
    memory = os.path.join(directory, "memory.ia")
    best = {}
    for _ in range(args.repeat):
        for mode, options in MODES:
            if os.path.exists(memory):
                os.remove(memory)
            seconds, peak, _ = scale.run([args.binary, *options], dialogue, directory)
            if mode not in best or seconds < best[mode][0]:
                best[mode] = (seconds, peak, facts_in(memory))
    return best


def statements(count, seed):
    rolls = random.Random(seed)
    lines = []
    for _ in range(count):
        clauses = [rolls.choice(CLAUSES) for _ in range(rolls.choice((1, 1, 2, 3)))]
        sentence = rolls.choice(SUBJECTS) + " " + clauses[0]
        for clause in clauses[1:]:
            sentence += rolls.choice(JOINS) + rolls.choice(SUBJECTS) + " " + clause
        lines.append(sentence + " .")
    return lines


def measure_statements(args, base, n):
    directory = fresh(base, f"statements-{n}")
    memory = os.path.join(directory, "memory.ia")
    lexicon = scale.load_lexicon(os.path.join(ROOT, "data", "verbs.ia"))
    scale.write_memory(memory, n, scale.Workload(n, seed=3), lexicon)
    with open(memory, "rb") as file:
        pristine = file.read()
    lines = statements(args.statements, seed=n)
    one = os.path.join(base, "one.in")
    many = os.path.join(base, "many.in")
    with open(one, "w") as out:
        out.write("bench\n" + lines[0] + "\nbye .\n")
    with open(many, "w") as out:
        out.write("bench\n" + "\n".join(lines) + "\nbye .\n")
    best = {}
    for _ in range(args.repeat):
        for mode, options in MODES:
            timed = []
            for dialogue in (one, many):
                with open(memory, "wb") as file:
                    file.write(pristine)
                timed.append(scale.run([args.binary, *options], dialogue, directory))
            facts = facts_in(memory)
            per = (timed[1][0] - timed[0][0]) / (len(lines) - 1)
            if mode not in best or per < best[mode][0]:
                best[mode] = (per, timed[1][1], facts)
    return best


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--book-mb", type=int, default=50)
    parser.add_argument("--sizes", default="1000000")
    parser.add_argument("--statements", type=int, default=300000)
    parser.add_argument("--repeat", type=int, default=5)
    parser.add_argument("--binary", default=os.path.join(ROOT, "build", "factchat"))
    args = parser.parse_args()
    args.binary = os.path.abspath(args.binary)
    with tempfile.TemporaryDirectory() as base:
        rows = []
        if args.book_mb > 0:
            book = measure_book(args, base)
            for mode, _ in MODES:
                seconds, peak, facts = book[mode]
                rows.append((f"read make_text {args.book_mb} MB", mode, f"{seconds:.2f} s",
                             f"{peak / 2**20:.0f} MiB", f"{facts:,}", f"{peak / facts:.0f}"))
            ratio = book["natural"][0] / book["default"][0]
            rows.append((f"read make_text {args.book_mb} MB", "natural / default",
                         f"{ratio:.2f}", "", "", ""))
        for n in (int(size) for size in args.sizes.split(",")):
            typed = measure_statements(args, base, n)
            for mode, _ in MODES:
                per, peak, facts = typed[mode]
                rows.append((f"a typed statement at {n:,} facts", mode, f"{per * 1e6:.1f} us",
                             f"{peak / 2**20:.0f} MiB", f"{facts:,}", f"{peak / facts:.0f}"))
    header = ("workload", "mode", "time", "peak", "facts", "peak bytes/fact")
    widths = [max(len(str(row[i])) for row in rows + [header]) for i in range(len(header))]
    for row in [header] + rows:
        print("  ".join(str(cell).ljust(width) for cell, width in zip(row, widths)).rstrip())


if __name__ == "__main__":
    main()
