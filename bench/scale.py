#!/usr/bin/env python3
"""Whole-program scale run: times the real factchat executable on deterministic
workloads of N = 10,000, 100,000 and 1,000,000 and prints one table per binary and
the ratios that the speed targets are stated in.

Workloads, each in a fresh directory with the shipped data/verbs.ia:
  text     a text of N everyday sentences (names, noun phrases, pronouns, verbs of
           the lexicon), learnt with "read a file ." and then "bye ."
  memory   a memory.ia of N facts: start-up and "bye ." (load, save, release)
  first    the same memory.ia, driven through pipes: the time from the prompt that
           ends start-up to the prompt after the answer to the first question (which
           groups the tree for recall), and to that of a second question (what the
           pipes themselves cost)
  dialogue the same memory.ia and Q piped questions about ordinary subjects, whose
           answers stay a few lines long at every N; the per-question cost is that
           of all but the first (a dialogue of one question less the memory run)
  distinct a memory.ia of N facts whose subjects are all different: start-up and
           "bye .", and the first question as above
Beside them, on the same files in the same run: `wc -w` on the text and on the
memory.ia, and the import of the triples learnt from the text, from CSV, into an
SQLite table with an index on each column, with Debian's `sqlite3` shell.

With --reference, every run of the binary is followed by the same run of the
reference binary, so both meet the same machine load, and the ratios are printed
for both side by side.

Seconds are wall-clock seconds of the child process, the best of --repeat runs;
peak memory is the child's maximum resident set size, from /usr/bin/time (GNU time,
Debian package time, installed like sqlite3 below when missing).

Usage: bench/scale.py [--sizes 10000,100000,1000000] [--questions 500000]
                      [--repeat 3] [--binary build/factchat] [--reference BINARY]
                      [--keep DIR]
Build first (tools/test, or cmake --preset default && cmake --build build).
The sqlite3 shell comes from the Debian package sqlite3; when it is missing the
script installs it with apt-get if it runs as root, and otherwise asks you to run
`sudo apt-get install sqlite3` and leaves the SQLite column empty.
"""

import argparse
import os
import random
import select
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TIME = "/usr/bin/time"
MARK = {letter: b"\xa3$#" + letter.encode() + b"#$\xa3" for letter in "ovae"}

FIRST = """anna ben carla david emma frank grace henry irene jack karen leo maria nick
olga peter rosa sam tina victor wendy alex bella chris diana eric fiona george hannah
ivan julia kevin laura mike nina oscar paula quentin rachel steve theresa ursula
vincent walter yvonne zoe adam betty colin dora edgar flora gustav helen igor joan
kurt lucy martin nora otto pia ralph sofia tom una vera xenia yusuf zara arthur bruno
cecile dennis elsa felix gloria hugo ines jonas klara lars mona noah ophelia simon
tanja ulf viola""".split()

LAST = """smith jones brown miller davis wilson moore taylor anderson thomas jackson
white harris thompson garcia martinez robinson clark lewis lee walker hall allen
young king wright scott green baker adams nelson hill campbell mitchell roberts
carter phillips evans turner torres parker collins edwards stewart morris murphy
rogers morgan peterson cooper reed bailey bell gomez kelly howard ward cox diaz
richardson wood watson brooks bennett gray james reyes cruz hughes price myers long
foster sanders ross morales powell sullivan russell ortiz jenkins gutierrez perry
butler barnes fisher henderson coleman simmons patterson jordan reynolds hamilton
graham kim gonzales alexander ramos wallace griffin west cole hayes chavez gibson
bryant ellis stevens murray ford marshall owens mcdonald harrison ruiz kennedy wells
alvarez woods mendoza castillo olson webb washington tucker freeman burns vasquez
snyder simpson crawford jimenez porter mason shaw gordon wagner hunter romero hicks
dixon hunt palmer robertson black holmes stone meyer boyd mills warren fox rose rice
moreno schmidt patel ferguson nichols herrera medina ryan fernandez weaver daniels
stephens gardner payne kelley dunn pierce arnold tran spencer peters hawkins grant
hansen castro hoffman hart elliott cunningham knight bradley""".split()

ADJECTIVES = """old young big small tall short happy sad quiet loud kind clever lazy
busy brave shy friendly angry tired hungry rich poor new red green blue black white
grey brown little pretty ugly strong weak fast slow warm cold wet dry clean dirty
noisy calm funny serious careful famous local foreign modern ancient gentle proud
bright dark heavy light early late""".split()

NOUNS = """dog cat bird horse cow sheep pig mouse fish rabbit car bike bus train boat
plane house garden kitchen school shop office street park river lake bridge tower
church farm teacher doctor nurse farmer baker driver pilot student child baby
neighbour friend brother sister mother father uncle aunt cousin king queen book
letter song picture phone computer table chair door window bottle cup plate apple
bread cheese soup cake coffee tea milk water city village country team club band
company market hotel restaurant station library museum hospital hat coat shoe key
box bag clock lamp bed sofa wall roof hill forest field island beach road""".split()

# Main verbs with the weight of their use; auxiliaries that may stand before them.
VERBS = [("is", 30), ("has", 14), ("was", 10), ("likes", 8), ("knows", 6), ("sees", 5),
         ("wants", 5), ("loves", 4), ("had", 4), ("needs", 3), ("owns", 3), ("saw", 3),
         ("makes", 2), ("gets", 2), ("gives", 2), ("takes", 2), ("hates", 2), ("eats", 2),
         ("reads", 1), ("writes", 1), ("lives", 1), ("knew", 1), ("made", 1), ("got", 1),
         ("gave", 1), ("took", 1), ("wrote", 1), ("thinks", 1), ("says", 1), ("became", 1)]
TWO_WORD_VERBS = ["has been", "is being", "can see", "will make", "had seen", "can take",
                  "will get", "has seen", "could see", "would like", "must have", "may want"]
MAIN_CHARACTERS = 40


def load_lexicon(path):
    """Verb -> (type, time) of its first record, as the program reads verbs.ia."""
    tokens = open(path, "rb").read().split()
    lexicon = {}
    for i in range(0, len(tokens) - 2, 3):
        if tokens[i] == MARK["e"]:
            break
        lexicon.setdefault(tokens[i].decode(), (int(tokens[i + 1]), int(tokens[i + 2])))
    return lexicon


class Workload:
    """Deterministic facts and sentences for a given N."""

    def __init__(self, n, seed=7):
        self.rng = random.Random(seed * 1000003 + n)
        names = [f + " " + l for f in FIRST for l in LAST]
        phrases = ["the " + a + " " + noun for a in ADJECTIVES for noun in NOUNS]
        shuffle = random.Random(seed)
        pool = names + phrases
        shuffle.shuffle(pool)
        # A longer text tells of more people and things: the pool grows with N, and
        # past the names and noun phrases it takes in the people's things.
        size = max(200, n // 12)
        self.main = pool[-MAIN_CHARACTERS:]
        pool = pool[:-MAIN_CHARACTERS]
        if size > len(pool):
            owners = shuffle.sample(names, (size - len(pool)) // len(NOUNS) + 1)
            pool += [owner + "'s " + noun for owner in owners for noun in NOUNS]
        self.pool = pool[:size]
        self.verbs = [v for v, w in VERBS for _ in range(w)]
        self.zipf = [1.0 / (k + 1) for k in range(MAIN_CHARACTERS)]

    def subject(self):
        if self.rng.random() < 0.3:
            return self.rng.choices(self.main, self.zipf)[0], True
        return self.rng.choice(self.pool), False

    def verb(self):
        if self.rng.random() < 0.12:
            return self.rng.choice(TWO_WORD_VERBS)
        return self.rng.choice(self.verbs)

    def obj(self):
        """An object phrase, and whether it is one of the pool's names, which are
        as rare at every N since the pool grows with N."""
        roll = self.rng.random()
        pick = self.rng.choice
        if roll < 0.2:
            return pick(ADJECTIVES), False
        if roll < 0.45:
            return "the " + pick(ADJECTIVES) + " " + pick(NOUNS), False
        if roll < 0.65:
            return pick(("a ", "the ")) + pick(NOUNS), False
        if roll < 0.8:
            name = pick(self.pool)
            return name, not name.startswith("the ")
        if roll < 0.9:
            return pick(("in the ", "with the ", "on the ")) + pick(NOUNS), False
        return pick(NOUNS) + " and " + pick(NOUNS), False

    def fact(self):
        """subject, verb phrase, object, and whether questions may ask about it."""
        subject, main = self.subject()
        verb = self.verb()
        obj, rare = self.obj()
        return subject, verb, obj, rare and not main


class DistinctWorkload(Workload):
    """As Workload, but every fact has a subject of its own: a name and a serial."""

    def __init__(self, n, seed=5):
        super().__init__(n, seed)
        self.serial = 0

    def subject(self):
        self.serial += 1
        return self.rng.choice(FIRST) + " " + self.rng.choice(LAST) + " " + str(self.serial), False


def write_text(path, n, workload):
    """N sentences; some use "he" or "she" for the subject of the sentence before."""
    with open(path, "w") as out:
        line = []
        for i in range(n):
            subject, verb, obj, _ = workload.fact()
            if i > 0 and workload.rng.random() < 0.12:
                subject = workload.rng.choice(("he", "she"))
            line.append(subject + " " + verb + " " + obj + ".")
            if len(line) == 8:
                out.write(" ".join(line) + "\n")
                line = []
        if line:
            out.write(" ".join(line) + "\n")


def write_memory(path, n, workload, lexicon):
    """A memory.ia of exactly N distinct facts, in the layout save_memory writes;
    every 25th fact is numbered and linked to the one numbered before it. Gives
    the facts that questions may ask about: an ordinary (not main) subject and a
    name as the object, so that their answers are as long at every N."""
    tree = {}
    ordinary = []
    count = 0
    while count < n:
        subject, verb, obj, askable = workload.fact()
        objects = tree.setdefault(subject, {}).setdefault(verb, {})
        if obj in objects:
            continue
        objects[obj] = count
        count += 1
        if askable:
            ordinary.append((subject, verb, obj))
    numbered = {}
    order = 0
    for verbs in tree.values():
        for objects in verbs.values():
            for obj in objects:
                order += 1
                if order % 25 == 0:
                    numbered[objects[obj]] = len(numbered) + 1
    lines = [str(len(numbered) + 1).encode()]
    for subject, verbs in tree.items():
        lines.append(MARK["o"])
        lines.extend(word.encode() for word in subject.split())
        for verb, objects in verbs.items():
            words = verb.split()
            lines += [MARK["v"], str(lexicon[words[-1]][0]).encode(),
                      str(lexicon[words[0]][1]).encode()]
            lines.extend(word.encode() for word in words)
            for obj, index in objects.items():
                number = numbered.get(index, 0)
                lines += [MARK["a"], b"0", str(number).encode()]
                lines += [b"1", str(number - 1).encode()] if number > 1 else [b"0"]
                lines += [b"1", str(number + 1).encode()] if number else [b"0"]
                lines.extend(word.encode() for word in obj.split())
    lines.append(MARK["e"])
    with open(path, "wb") as out:
        out.write(b"\n".join(lines) + b"\n")
    return ordinary


def write_questions(path, q, facts, seed=11):
    rng = random.Random(seed)
    with open(path, "w") as out:
        out.write("bench\n")
        for _ in range(q):
            subject, verb, obj = rng.choice(facts)
            roll = rng.random()
            if roll < 0.55:
                out.write(subject + " " + verb + " " + obj + " ?\n")
            elif roll < 0.8:
                out.write("who " + verb + " " + obj + " ?\n")
            elif roll < 0.9:
                out.write(subject + " " + verb + " ?\n")
            else:  # nothing matches: both tries fail
                out.write("what is the purple " + rng.choice(NOUNS) + " of " + subject + " ?\n")
        out.write("bye .\n")


def memory_triples(path):
    """The facts of a memory.ia, in tree order, as (subject, verb, object)."""
    tokens = open(path, "rb").read().split()
    triples = []
    i = 1
    subject = verb = b""
    while i < len(tokens) and tokens[i] != MARK["e"]:
        kind = tokens[i]
        i += 1
        if kind == MARK["o"]:
            start = i
            while tokens[i] not in MARK.values():
                i += 1
            subject = b" ".join(tokens[start:i])
        elif kind == MARK["v"]:
            i += 2
            start = i
            while tokens[i] not in MARK.values():
                i += 1
            verb = b" ".join(tokens[start:i])
        else:
            i += 2
            i += 1 + int(tokens[i])
            i += 1 + int(tokens[i])
            start = i
            while tokens[i] not in MARK.values():
                i += 1
            triples.append((subject, verb, b" ".join(tokens[start:i])))
    return triples


def run(command, stdin_path, cwd):
    """Runs a child; gives (seconds, peak resident bytes, standard output). The peak
    comes from GNU time, whose child is forked from a small process: a child forked
    from this script would count this script's memory as its own."""
    with open(stdin_path, "rb") as stdin, tempfile.TemporaryFile() as stdout, \
            tempfile.NamedTemporaryFile("r") as report:
        start = time.perf_counter()
        subprocess.run([TIME, "-f", "%M", "-o", report.name, *command], stdin=stdin,
                       stdout=stdout, cwd=cwd, check=False)
        seconds = time.perf_counter() - start
        peak_kb = int(report.read().split()[-1])
        stdout.seek(0)
        return seconds, peak_kb * 1024, stdout.read()


def side_by_side(repeat, binaries, one_run):
    """The best (least seconds) of `repeat` calls of one_run(binary) for each binary,
    the binaries taking turns so that they meet the same load."""
    runs = {name: [] for name, _ in binaries}
    for _ in range(repeat):
        for name, binary in binaries:
            runs[name].append(one_run(binary))
    return {name: min(results, key=lambda r: r[0]) for name, results in runs.items()}


def wait_for_prompt(child, seen):
    """Reads the child's output until one more prompt than `seen` has been printed;
    gives the number of prompts printed so far."""
    while True:
        select.select([child.stdout], [], [])
        chunk = os.read(child.stdout.fileno(), 1 << 16)
        if not chunk:
            sys.exit("factchat ended before its prompt")
        child.buffer += chunk
        prompts = child.buffer.count(b">>")
        if prompts > seen:
            return prompts


def first_answers(binary, question, cwd):
    """Runs the binary through pipes: waits for the prompt that ends start-up, asks
    `question` twice, each time waiting for the prompt after the answer. Gives the
    seconds from sending each question to that prompt, and the peak resident bytes
    of the whole run."""
    with tempfile.NamedTemporaryFile("r") as report:
        child = subprocess.Popen([TIME, "-f", "%M", "-o", report.name, binary], cwd=cwd,
                                 stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        child.buffer = b""
        child.stdin.write(b"bench\n")
        child.stdin.flush()
        prompts = wait_for_prompt(child, 0)
        answers = []
        for _ in range(2):
            sent = time.perf_counter()
            child.stdin.write(question.encode() + b"\n")
            child.stdin.flush()
            prompts = wait_for_prompt(child, prompts)
            answers.append(time.perf_counter() - sent)
        child.stdin.write(b"bye .\n")
        child.stdin.close()
        child.stdout.read()
        child.wait()
        peak_kb = int(report.read().split()[-1])
    return answers[0], peak_kb * 1024, answers[1]


def find_tool(program, package):
    """Whether `program` is there, installing its Debian package when running as root."""
    if shutil.which(program):
        return True
    if os.geteuid() == 0 and shutil.which("apt-get"):
        print(f"installing {package} ...", file=sys.stderr)
        env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
        subprocess.run(["apt-get", "update", "-qq"], env=env, check=False)
        subprocess.run(["apt-get", "install", "-y", "-qq", package], env=env,
                       stdout=subprocess.DEVNULL, check=False)
    if shutil.which(program):
        return True
    print(f"{program} is missing: run `sudo apt-get install {package}`", file=sys.stderr)
    return False


def write_bye(path):
    with open(path, "w") as out:
        out.write("bench\nbye .\n")


def measure_memory(memory_dir, work, binaries, repeat, question, rows, prefix):
    """Start-up and "bye ." on the memory.ia in `memory_dir`, and the first questions
    through pipes, for each binary; the memory.ia is the same for every run."""
    bye = os.path.join(work, "bye.in")
    write_bye(bye)
    memory = os.path.join(memory_dir, "memory.ia")
    with open(memory, "rb") as f:
        original = f.read()

    def restore():  # each run saves the memory again; all start from the same file
        with open(memory, "wb") as f:
            f.write(original)

    def startup(binary):
        restore()
        return run([binary], bye, memory_dir)

    for name, (seconds, peak, _) in side_by_side(repeat, binaries, startup).items():
        rows[name][prefix + "_s"], rows[name][prefix + "_peak"] = seconds, peak

    def first(binary):
        restore()
        return first_answers(binary, question, memory_dir)

    for name, (latency, peak, second) in side_by_side(repeat, binaries, first).items():
        rows[name][prefix + "_first_s"] = latency
        rows[name][prefix + "_second_s"] = second
        rows[name][prefix + "_first_peak"] = peak
    restore()
    wc_s = min(run(["wc", "-w", "memory.ia"], os.devnull, memory_dir)[0] for _ in range(repeat))
    for row in rows.values():
        row[prefix + "_wc_s"] = wc_s


def measure(n, args, lexicon, sqlite, base, binaries):
    work = os.path.join(base, str(n))
    text_dir = os.path.join(work, "text")
    memory_dir = os.path.join(work, "memory")
    distinct_dir = os.path.join(work, "distinct")
    for directory in (text_dir, memory_dir, distinct_dir):
        os.makedirs(directory)
        shutil.copy(os.path.join(ROOT, "data", "verbs.ia"), directory)
    rows = {name: {"n": n} for name, _ in binaries}

    # Learning a text file.
    text = os.path.join(text_dir, "book.txt")
    write_text(text, n, Workload(n))
    dialogue = os.path.join(work, "read.in")
    with open(dialogue, "w") as out:
        out.write("bench\nread a file .\nbook.txt\nbye .\n")
    learnt = {}

    def read_text(binary):
        if os.path.exists(os.path.join(text_dir, "memory.ia")):
            os.remove(os.path.join(text_dir, "memory.ia"))
        result = run([binary], dialogue, text_dir)
        with open(os.path.join(text_dir, "memory.ia"), "rb") as f:
            learnt[binary] = f.read()
        return result

    for name, (seconds, peak, _) in side_by_side(args.repeat, binaries, read_text).items():
        rows[name]["text_s"], rows[name]["text_peak"] = seconds, peak
    memory_files = set(learnt.values())
    if len(memory_files) != 1:
        print(f"N={n:,}: the binaries saved different memory.ia files from the text",
              file=sys.stderr)
    triples = memory_triples(os.path.join(text_dir, "memory.ia"))
    wc_s = min(run(["wc", "-w", "book.txt"], os.devnull, text_dir)[0]
               for _ in range(args.repeat))
    for row in rows.values():
        row["learnt"] = len(triples)
        row["wc_s"] = wc_s

    if sqlite:
        csv = os.path.join(work, "triples.csv")
        with open(csv, "wb") as out:
            for triple in triples:
                out.write(b",".join(b'"' + part.replace(b'"', b'""') + b'"' for part in triple))
                out.write(b"\n")
        script = os.path.join(work, "import.sql")
        with open(script, "w") as out:
            out.write("CREATE TABLE facts(subject TEXT, verb TEXT, object TEXT);\n"
                      "CREATE INDEX facts_subject ON facts(subject);\n"
                      "CREATE INDEX facts_verb ON facts(verb);\n"
                      "CREATE INDEX facts_object ON facts(object);\n"
                      f".import --csv {csv} facts\n")
        times = []
        for _ in range(args.repeat):
            database = os.path.join(work, "facts.db")
            if os.path.exists(database):
                os.remove(database)
            times.append(run(["sqlite3", database], script, work)[0])
        for row in rows.values():
            row["sqlite_s"] = min(times)

    # Start-up and shut-down with a memory of N facts, and its first questions.
    facts = write_memory(os.path.join(memory_dir, "memory.ia"), n, Workload(n, seed=3), lexicon)
    subject, verb, obj = facts[0]
    measure_memory(memory_dir, work, binaries, args.repeat, f"who {verb} {obj} ?", rows,
                   "memory")

    # Many questions against it: one, then Q.
    one = os.path.join(work, "question.in")
    write_questions(one, 1, facts)
    questions = os.path.join(work, "questions.in")
    write_questions(questions, args.questions, facts)
    ones = side_by_side(args.repeat, binaries, lambda b: run([b], one, memory_dir))
    many = side_by_side(args.repeat, binaries, lambda b: run([b], questions, memory_dir))
    for name, row in rows.items():
        first_s = ones[name][0]
        row["first_s"] = first_s - row["memory_s"]
        row["dialogue_s"], row["dialogue_peak"], printed = many[name]
        row["lines"] = printed.count(b"    ") / args.questions
        row["question_us"] = (row["dialogue_s"] - first_s) / (args.questions - 1) * 1e6

    # A memory whose subjects are all different.
    distinct = write_memory(os.path.join(distinct_dir, "memory.ia"), n, DistinctWorkload(n),
                            lexicon)
    subject, verb, obj = distinct[len(distinct) // 2]
    measure_memory(distinct_dir, work, binaries, args.repeat, f"{subject} {verb} ?", rows,
                   "distinct")
    return rows


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--sizes", default="10000,100000,1000000")
    parser.add_argument("--questions", type=int, default=500000)
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--binary", default=os.path.join(ROOT, "build", "factchat"))
    parser.add_argument("--reference", help="a second factchat to measure side by side")
    parser.add_argument("--keep", help="work in this directory and keep the files")
    args = parser.parse_args()
    binaries = [("this", os.path.abspath(args.binary))]
    if args.reference:
        binaries.append(("reference", os.path.abspath(args.reference)))
    for _, binary in binaries:
        if not os.access(binary, os.X_OK):
            sys.exit(f"no executable at {binary}: build first")
    lexicon = load_lexicon(os.path.join(ROOT, "data", "verbs.ia"))
    if not find_tool(TIME, "time"):
        sys.exit("GNU time measures the peak memory")
    sqlite = find_tool("sqlite3", "sqlite3")
    base = args.keep or tempfile.mkdtemp(prefix="factchat-scale-")
    os.makedirs(base, exist_ok=True)
    try:
        sizes = [int(n) for n in args.sizes.split(",")]
        measured = [measure(n, args, lexicon, sqlite, base, binaries) for n in sizes]
    finally:
        if not args.keep:
            shutil.rmtree(base, ignore_errors=True)
    for name, binary in binaries:
        print(f"{name}: {binary}")
        report([rows[name] for rows in measured], args.questions)
        print()
    report_targets(measured, [name for name, _ in binaries])


def report(rows, questions):
    mb = 1024 * 1024
    head = ("N", "text s", "text MB", "wc -w s", "text/wc", "sqlite s", "text/sqlite",
            "start+bye s", "start+bye MB", "B/fact", "1st q s", f"{questions} q s", "us/q",
            "lines/q")
    lines = [head]
    for r in rows:
        sqlite_s = r.get("sqlite_s")
        lines.append((
            f"{r['n']:,}", f"{r['text_s']:.3f}", f"{r['text_peak'] / mb:.1f}",
            f"{r['wc_s']:.3f}", f"{r['text_s'] / r['wc_s']:.1f}",
            f"{sqlite_s:.3f}" if sqlite_s else "-",
            f"{r['text_s'] / sqlite_s:.2f}" if sqlite_s else "-",
            f"{r['memory_s']:.3f}", f"{r['memory_peak'] / mb:.1f}",
            f"{max(r['memory_peak'], r['dialogue_peak']) / r['n']:.0f}",
            f"{r['first_s']:.3f}", f"{r['dialogue_s']:.3f}", f"{r['question_us']:.1f}",
            f"{r['lines']:.1f}"))
    print_table(lines)
    first, last = rows[0], rows[-1]
    if last["n"] != first["n"]:
        print(f"per-unit cost at N={last['n']:,} over N={first['n']:,}: "
              f"learning a text {growth(first, last, 'text_s'):.2f}x, "
              f"start-up+shut-down {growth(first, last, 'memory_s'):.2f}x, "
              f"question {growth(first, last, 'question_us', per_fact=False):.2f}x "
              "(target: each within 2x)")
    print("text: facts learnt from the text were "
          + ", ".join(f"{r['learnt']:,} of {r['n']:,}" for r in rows)
          + "; B/fact: peak resident bytes per fact of the memory and dialogue runs;"
          " 1st q s: the first question less start-up and shut-down; us/q: each further"
          " question, printing included")


def print_table(lines):
    widths = [max(len(line[i]) for line in lines) for i in range(len(lines[0]))]
    for line in lines:
        print("  ".join(cell.rjust(width) for cell, width in zip(line, widths)))


def growth(first, last, key, per_fact=True):
    """How much more one unit costs at the last N than at the first."""
    if per_fact:
        return (last[key] / last["n"]) / (first[key] / first["n"])
    return last[key] / max(first[key], 1e-9)


def report_targets(measured, names):
    """The targets' ratios at every N, one column per binary."""
    head = ["N", "measure", "target"] + names
    lines = [head]

    for rows in measured:
        n = f"{rows[names[0]]['n']:,}"
        cells = lambda f: [f(rows[name]) for name in names]
        lines.append([n, "1st question after start-up, ms (memory)", "<= 20"]
                     + cells(lambda r: f"{r['memory_first_s'] * 1e3:.1f}"))
        lines.append([n, "1st question after start-up, ms (distinct)", "<= 20"]
                     + cells(lambda r: f"{r['distinct_first_s'] * 1e3:.1f}"))
        lines.append([n, "2nd question, ms (the pipes' own cost)", "-"]
                     + cells(lambda r: f"{r['memory_second_s'] * 1e3:.1f}"))
        lines.append([n, "start-up+bye s (memory)", "no slower"]
                     + cells(lambda r: f"{r['memory_s']:.3f}"))
        lines.append([n, "start-up+bye / wc -w memory.ia", "keep"]
                     + cells(lambda r: f"{r['memory_s'] / r['memory_wc_s']:.2f}"))
        lines.append([n, "start-up+bye / wc -w memory.ia (distinct)", "keep"]
                     + cells(lambda r: f"{r['distinct_s'] / r['distinct_wc_s']:.2f}"))
        lines.append([n, "peak B/fact, text read", "<= 200"]
                     + cells(lambda r: f"{r['text_peak'] / max(r['learnt'], 1):.0f}"))
        lines.append([n, "peak B/fact, memory: start-up+bye", "<= 200"]
                     + cells(lambda r: f"{r['memory_peak'] / r['n']:.0f}"))
        lines.append([n, "peak B/fact, memory: with questions", "<= 200"]
                     + cells(lambda r: f"{max(r['memory_first_peak'], r['dialogue_peak']) / r['n']:.0f}"))
        lines.append([n, "peak B/fact, distinct: with a question", "<= 200"]
                     + cells(lambda r: f"{max(r['distinct_peak'], r['distinct_first_peak']) / r['n']:.0f}"))
        lines.append([n, "learning the text / wc -w on it", "<= 5"]
                     + cells(lambda r: f"{r['text_s'] / r['wc_s']:.2f}"))
    first, last = measured[0], measured[-1]
    if first[names[0]]["n"] != last[names[0]]["n"]:
        span = f"{last[names[0]]['n']:,}/{first[names[0]]['n']:,}"
        for label, key, per_fact in (("learning a text", "text_s", True),
                                     ("start-up+bye", "memory_s", True),
                                     ("start-up+bye (distinct)", "distinct_s", True),
                                     ("a further question", "question_us", False)):
            lines.append([span, f"per-unit cost growth: {label}", "<= 2"]
                         + [f"{growth(first[name], last[name], key, per_fact):.2f}"
                            for name in names])
    print("targets (each on 1,000,000 facts; peak includes the first question's grouping):")
    widths = [max(len(line[i]) for line in lines) for i in range(len(head))]
    for line in lines:
        print("  ".join(cell.ljust(width) if i == 1 else cell.rjust(width)
                        for i, (cell, width) in enumerate(zip(line, widths))))


if __name__ == "__main__":
    main()
