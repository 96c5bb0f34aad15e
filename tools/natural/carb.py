#!/usr/bin/env python3
"""Cuts the sentences of an Open IE benchmark and writes their facts in the
benchmark scorer's tab format, one a line:
sentence TAB confidence TAB verb phrase TAB subject TAB object.

Usage: tools/natural/carb.py CUT_BINARY SENTENCES [--default] > extractions.tab
       tools/natural/carb.py --reading FACTCHAT SENTENCES [--default] > extractions.tab

With CUT_BINARY (factchat-cut) the sentences are read as a text file's are
(--text), each whole; --default cuts them as the default mode does. With
--reading each sentence is learnt by the program itself, FACTCHAT (with
factchat-export beside it), from a text file of its own by "read a file ." under
--natural (without it, given --default), in a directory of its own with the
shipped data files: the real reading path, which ends a sentence at every period,
puts the subject of the file's last fact for a pronoun and leaves out a fact
learnt twice; the facts are those the memory file holds afterwards. A fact with an
empty object is written with an empty second argument and the confidence 0.5, the
others with 1.0: a fact that names no object says less. The benchmark itself stays
outside the project.
"""

import concurrent.futures
import json
import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def tab_line(sentence, subject, verb, obj):
    confidence = "1.0" if obj else "0.5"
    return "\t".join([sentence, confidence, verb, subject, obj])


def cut_whole(binary, lines, mode):
    with tempfile.TemporaryDirectory() as work:
        for name in ("verbs.ia", "tags.ia"):
            shutil.copy(os.path.join(ROOT, "data", name), work)
        result = subprocess.run([binary, "--text", *mode], input="\n".join(lines) + "\n",
                                capture_output=True, text=True, cwd=work, check=True)
    out = []
    for line in result.stdout.splitlines():
        if line.count("\t") < 3:
            continue  # a library's message, not a fact
        sentence, subject, verb, obj = line.split("\t")[:4]
        out.append(tab_line(sentence, subject, verb, obj))
    return out


def read_one(program, export, options, parent, number, sentence):
    """The facts that reading `sentence` as a text file leaves in an empty memory."""
    directory = os.path.join(parent, str(number))
    os.makedirs(directory)
    for name in ("verbs.ia", "forms.ia", "tags.ia"):
        shutil.copy(os.path.join(ROOT, "data", name), directory)
    with open(os.path.join(directory, "sentence.txt"), "w", encoding="utf-8") as text:
        text.write(sentence + "\n")
    subprocess.run([program, *options], input=b"anna\nread a file . sentence.txt\nbye .\n",
                   cwd=directory, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    memory = os.path.join(directory, "memory.ia")
    if not os.path.exists(memory):
        return []
    exported = subprocess.run([export, "--format", "json", memory], check=True,
                              stdout=subprocess.PIPE).stdout
    return [tab_line(sentence, " ".join(fact["subject"]), " ".join(fact["verb"]),
                     " ".join(fact["object"])) for fact in json.loads(exported)["facts"]]


def read_each(program, lines, by_default):
    export = os.path.join(os.path.dirname(program), "factchat-export")
    options = [] if by_default else ["--natural"]
    with tempfile.TemporaryDirectory() as parent:
        with concurrent.futures.ThreadPoolExecutor(max_workers=8) as pool:
            runs = [pool.submit(read_one, program, export, options, parent, number, sentence)
                    for number, sentence in enumerate(lines)]
            return [line for run in runs for line in run.result()]


def main():
    arguments = [argument for argument in sys.argv[1:] if argument not in ("--default", "--reading")]
    by_default = "--default" in sys.argv[1:]
    binary, sentences = os.path.abspath(arguments[0]), arguments[1]
    lines = [line.rstrip("\n") for line in open(sentences, encoding="utf-8")]
    if "--reading" in sys.argv[1:]:
        out = read_each(binary, lines, by_default)
    else:
        out = cut_whole(binary, lines, ["--default"] if by_default else [])
    for line in out:
        print(line)


main()
