#!/usr/bin/env python3
"""Cuts the sentences of an Open IE benchmark with factchat-cut and writes its
facts in the benchmark scorer's tab format, one a line:
sentence TAB confidence TAB verb phrase TAB subject TAB object.

Usage: tools/natural/carb.py CUT_BINARY SENTENCES [--design] > extractions.tab

The sentences are read as a text file's are (--text); --design cuts them as the
default mode does. A fact with an empty object is written with an empty second
argument and the confidence 0.5, the others with 1.0: a fact that names no
object says less. The benchmark itself stays outside the project.
"""

import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def main():
    binary, sentences = os.path.abspath(sys.argv[1]), sys.argv[2]
    mode = ["--design"] if "--design" in sys.argv[3:] else []
    lines = [line.rstrip("\n") for line in open(sentences, encoding="utf-8")]
    with tempfile.TemporaryDirectory() as work:
        for name in ("verbs.ia", "tags.ia"):
            shutil.copy(os.path.join(ROOT, "data", name), work)
        result = subprocess.run([binary, "--text", *mode], input="\n".join(lines) + "\n",
                                capture_output=True, text=True, cwd=work, check=True)
    for line in result.stdout.splitlines():
        if line.count("\t") < 3:
            continue  # a library's message, not a fact
        sentence, subject, verb, obj = line.split("\t")[:4]
        confidence = "1.0" if obj else "0.5"
        print("\t".join([sentence, confidence, verb, subject, obj]))


main()
