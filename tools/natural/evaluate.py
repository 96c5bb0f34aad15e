#!/usr/bin/env python3
"""Measures the cut by grammar on a set of everyday statements (the format of
tests/data/natural/*.txt): how many sentences give exactly the facts labelled,
compared as sets, and which do not.

Usage: tools/natural/evaluate.py CUT_BINARY SET_FILE [--quiet]
Runs CUT_BINARY --name anna in a directory holding data/verbs.ia and data/tags.ia.
"""

import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def norm(text):
    return " ".join(text.split())


def read_cases(path):
    cases = []
    for number, line in enumerate(open(path, encoding="utf-8"), 1):
        if not line.strip() or line.startswith("#"):
            continue
        typed, rest = line.split("|", 1)
        facts = []
        if rest.strip() != "none":
            for fact in rest.split("||"):
                parts = [norm(p) for p in fact.split("|")]
                if len(parts) != 3:
                    raise SystemExit(f"{path}:{number}: a fact needs three parts")
                facts.append(tuple(parts))
        cases.append((number, norm(typed), sorted(facts)))
    return cases


def cut(binary, sentences):
    with tempfile.TemporaryDirectory() as work:
        for name in ("verbs.ia", "tags.ia"):
            shutil.copy(os.path.join(ROOT, "data", name), work)
        result = subprocess.run([binary, "--name", "anna"], input="\n".join(sentences) + "\n",
                                capture_output=True, text=True, cwd=work, check=True)
    facts = {}
    for line in result.stdout.splitlines():
        if line.count("\t") < 3:
            continue  # a library's message, not a fact
        fields = line.split("\t")
        facts.setdefault(fields[0], []).append((fields[1], fields[2], fields[3]))
    return facts


def main():
    binary, path = os.path.abspath(sys.argv[1]), sys.argv[2]
    quiet = "--quiet" in sys.argv[3:]
    cases = read_cases(path)
    got = cut(binary, [typed for _, typed, _ in cases])
    exact = 0
    for number, typed, want in cases:
        have = sorted(got.get(typed, []))
        if have == want:
            exact += 1
        elif not quiet:
            show = lambda facts: " || ".join(" | ".join(f) for f in facts) or "none"
            print(f"{path}:{number}: {typed}\n    want {show(want)}\n    got  {show(have)}")
    multi = sum(1 for _, _, want in cases if len(want) > 1)
    print(f"{exact} of {len(cases)} exact ({100.0 * exact / len(cases):.1f}%); "
          f"{multi} sentences with two facts or more")


main()
