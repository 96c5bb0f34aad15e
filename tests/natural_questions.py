#!/usr/bin/env python3
"""Asks the everyday question sets of tests/data/questions/ and scores the answers.

Every case runs in a scratch directory of its own with the shipped data files: the
statements, then the question, piped to the program (with the options given by
--args). The fact that answers a case is found with the program itself, run with
the same options: the facts that the statements up to the answering one leave in
memory.ia, less those that the statements before it leave (read with
factchat-export). An answering statement of several clauses names its fact after
"=>" ("a: lena wrote a letter and sent a card . => lena | sent | a card"), which
must be one of those it leaves. A case with an answer is answered when that fact's
line is among the lines printed for the question; a case without one ("a: -") is
answered right when no fact line is printed.

Usage: tests/natural_questions.py SET_FILE [--binary build/factchat]
           [--export build/factchat-export] [--args "--natural"] [--misses]
           [--at-least PERCENT]
Prints the figures and, with --misses, every case missed. With --at-least it ends
with status 1 when fewer than PERCENT of the cases are answered.
"""

import argparse
import json
import os
import shlex
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
USER = "anna"


def read_cases(path):
    """Cases as dicts of statements, question and answer (a statement or None)."""
    cases = []
    case = {"statements": [], "question": None, "answer": None, "line": 0}
    has_answer = False

    def close(number):
        nonlocal case, has_answer
        if case["statements"] or case["question"]:
            if case["question"] is None or not has_answer:
                sys.exit(f"{path}:{case['line']}: a case needs q: and a:")
            if case["answer"] is not None and case["answer"][0] not in case["statements"]:
                sys.exit(f"{path}:{case['line']}: the answer is none of the statements")
            cases.append(case)
        case = {"statements": [], "question": None, "answer": None, "line": number}
        has_answer = False

    for number, raw in enumerate(open(path, encoding="utf-8"), 1):
        line = raw.strip()
        if line.startswith("#"):
            continue
        if not line:
            close(number + 1)
            continue
        if not case["line"]:
            case["line"] = number
        kind, _, text = line.partition(": ")
        if kind == "s":
            case["statements"].append(text)
        elif kind == "q":
            case["question"] = text
        elif kind == "a":
            statement, _, fact = text.partition(" => ")
            case["answer"] = None if text == "-" else (statement, fact or None)
            has_answer = True
        else:
            sys.exit(f"{path}:{number}: unknown line: {line}")
    close(0)
    return cases


def fresh_directory(parent, name):
    directory = os.path.join(parent, name)
    os.makedirs(directory)
    for file in os.listdir(os.path.join(ROOT, "data")):
        if file.endswith(".ia"):
            shutil.copy(os.path.join(ROOT, "data", file), directory)
    return directory


def talk(binary, options, directory, lines):
    dialogue = USER + "\n" + "".join(line + "\n" for line in lines) + "bye .\n"
    result = subprocess.run([binary, *options], input=dialogue.encode(), cwd=directory,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=False)
    return result.stdout.decode("utf-8", "replace")


def fact_line(fact):
    """The line the program prints for a fact read from the exporter's JSON."""
    return "  ".join("".join(word + "  " for word in fact[part])
                     for part in ("subject", "verb", "object"))


def fact_line_of_parts(parts):
    """The fact line of "subject | verb | object"."""
    return fact_line(dict(zip(("subject", "verb", "object"),
                              (part.split() for part in parts.split("|")))))


def facts_left(args, options, parent, name, statements):
    directory = fresh_directory(parent, name)
    talk(args.binary, options, directory, statements)
    memory = os.path.join(directory, "memory.ia")
    if not os.path.exists(memory):
        return set()
    exported = subprocess.run([args.export, "--format", "json", memory], check=True,
                              stdout=subprocess.PIPE).stdout
    return {fact_line(fact) for fact in json.loads(exported)["facts"]}


def answer_lines(output):
    """The lines printed between the question's prompt and the next one."""
    chunks = output.split(">>")
    return [line for line in chunks[-2].split("\n") if line] if len(chunks) >= 2 else []


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("set")
    parser.add_argument("--binary", default=os.path.join(ROOT, "build", "factchat"))
    parser.add_argument("--export", default=os.path.join(ROOT, "build", "factchat-export"))
    parser.add_argument("--args", default="--natural")
    parser.add_argument("--misses", action="store_true")
    parser.add_argument("--at-least", type=float, default=None)
    args = parser.parse_args()
    options = shlex.split(args.args)
    cases = read_cases(args.set)
    found = first = unlearnt = 0  # of the cases with an answer
    asked = refused = left = 0    # cases with and without an answer; of the latter, right
    misses = []
    with tempfile.TemporaryDirectory() as parent:
        for number, case in enumerate(cases):
            lines = answer_lines(talk(args.binary, options, fresh_directory(parent, f"{number}"),
                                      case["statements"] + [case["question"]]))
            printed = [line for line in lines if line != "I don't know"]
            expected = None
            if case["answer"] is None:
                refused += 1
                right = not printed
                left += right
            else:
                asked += 1
                statement, named = case["answer"]
                k = case["statements"].index(statement)
                before = facts_left(args, options, parent, f"{number}-before",
                                    case["statements"][:k])
                after = facts_left(args, options, parent, f"{number}-after",
                                   case["statements"][:k + 1])
                new = after - before
                if named is not None:
                    expected = fact_line_of_parts(named)
                    expected = expected if expected in new else None
                else:
                    expected = next(iter(new)) if len(new) == 1 else None
                unlearnt += expected is None
                right = expected is not None and expected in printed
                found += right
                first += right and printed[0] == expected
            if not right:
                misses.append((case, expected, lines))
    total = len(cases)
    answered = found + left
    print(f"{args.set}: {answered} of {total} answered ({100.0 * answered / total:.1f}%): "
          f"of {asked} with an answer {found} found ({first} as the first line; "
          f"{unlearnt} whose answering statement is not learnt), "
          f"of {refused} without one {left} left unanswered")
    if args.misses:
        for case, expected, lines in misses:
            print(f"\n{args.set}:{case['line']}: {case['question']}")
            print("  want: " + (repr(expected) if case["answer"] is not None else "nothing")
                  + ("" if expected is not None or case["answer"] is None
                     else f" (not learnt: {' => '.join(filter(None, case['answer']))})"))
            for line in lines:
                print("  got:  " + repr(line))
    if args.at_least is not None and 100.0 * answered < args.at_least * total:
        sys.exit(1)


if __name__ == "__main__":
    main()
