#!/usr/bin/env python3
"""Whole-program scale run: times the real factchat executable on deterministic
workloads of N = 10,000, 100,000 and 1,000,000 and prints one table.

Workloads, each in a fresh directory with the shipped data/verbs.ia:
  text     a text of N everyday sentences (names, noun phrases, pronouns, verbs of
           the lexicon), learnt with "read a file ." and then "bye ."
  memory   a memory.ia of N facts: start-up and "bye ." (load, save, release)
  dialogue the same memory.ia and Q piped questions about ordinary subjects, whose
           answers stay a few lines long at every N. The first question's wait
           after start-up (for the tree to be grouped for recall, where start-up
           has not done it) is shown apart: as a dialogue of one question less the
           memory run, and as the wait for its answer through pipes from the prompt
           that ends start-up; the per-question cost is that of the others
  natural  the same memory.ia and Q piped questions about the same facts in everyday
           English ("does S like O ?", "what did S see ?", "who liked O ?"), asked
           with --natural, which reads them as English when recall finds nothing; its
           first question and per-question cost are taken as the dialogue's are, and
           its peak memory is set beside the dialogue's (binaries without --natural
           are left out of it)
  distinct a memory.ia of N facts of which nearly every one has a subject of its
           own: start-up and "bye .", and one question, for the peak memory
  book     (--book-mb M, 0 for none) M megabytes of tools/make_text.py prose, learnt
           with "read a file .", once at the end
Beside them, on the same files in the same run: `wc -w` on the text and on each
memory.ia, and the import of the triples learnt from the text, from CSV, into an
SQLite table with an index on each column, with Debian's `sqlite3` shell.

With --reference BINARY every run is made with both programs in turn, on the same
files, and a closing block sets the figures that the speed targets name side by
side: the first question's wait after start-up, the peak bytes per fact, learning
and start-up against `wc -w`, and the per-unit costs at the largest N over the
smallest.

Seconds are wall-clock seconds of the child process, the best of --repeat runs;
peak memory is the child's maximum resident set size, from /usr/bin/time (GNU time,
Debian package time, installed like sqlite3 below when missing).

Usage: bench/scale.py [--sizes 10000,100000,1000000] [--questions 500000]
                      [--repeat 3] [--binary build/factchat] [--reference BINARY]
                      [--book-mb 50] [--keep DIR]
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


def write_distinct_memory(path, n, workload, lexicon):
    """A memory.ia of N facts where every fact but a few has a subject of its own
    (a name and a serial word), as a memory of many people met once would be."""
    lines = [b"1"]
    for i in range(n):
        subject, verb, obj, _ = workload.fact()
        words = verb.split()
        lines.append(MARK["o"])
        lines.extend(word.encode() for word in (subject.split()[:2] + ["n%d" % i]))
        lines += [MARK["v"], str(lexicon[words[-1]][0]).encode(),
                  str(lexicon[words[0]][1]).encode()]
        lines.extend(word.encode() for word in words)
        lines += [MARK["a"], b"0", b"0", b"0", b"0"]
        lines.extend(word.encode() for word in obj.split())
    lines.append(MARK["e"])
    with open(path, "wb") as out:
        out.write(b"\n".join(lines) + b"\n")


def write_asking(path, q, facts, ask, seed):
    """Writes a dialogue of `q` questions between the name and "bye .": each about a
    fact drawn from `facts`, put by ask(rng, subject, verb, obj)."""
    rng = random.Random(seed)
    with open(path, "w") as out:
        out.write("bench\n")
        for _ in range(q):
            subject, verb, obj = rng.choice(facts)
            out.write(ask(rng, subject, verb, obj) + "\n")
        out.write("bye .\n")


def recall_question(rng, subject, verb, obj):
    """A question as recall reads it."""
    roll = rng.random()
    if roll < 0.55:
        return subject + " " + verb + " " + obj + " ?"
    if roll < 0.8:
        return "who " + verb + " " + obj + " ?"
    if roll < 0.9:
        return subject + " " + verb + " ?"
    # nothing matches: both tries fail
    return "what is the purple " + rng.choice(NOUNS) + " of " + subject + " ?"


def write_questions(path, q, facts, seed=11):
    write_asking(path, q, facts, recall_question, seed)


def load_forms(path):
    """Verb form -> its base forms, and base form -> its forms, from forms.ia."""
    tokens = open(path, "rb").read().split()
    bases, forms = {}, {}
    for i in range(0, len(tokens) - 1, 2):
        if tokens[i] == MARK["e"]:
            break
        form, base = tokens[i].decode(), tokens[i + 1].decode()
        bases.setdefault(form, []).append(base)
        forms.setdefault(base, []).append(form)
    return bases, forms


AUXILIARIES = {"is", "was", "has", "had", "can", "will", "could", "would", "must", "may"}
# The other tense of be and have, which recall does not take for the stored one.
OTHER_TENSE = {"is": "was", "was": "is", "has": "had", "had": "has"}


def english_question(subject, verb, obj, roll, verb_forms):
    """A question about a fact in everyday English, which recall alone does not
    answer: yes/no with the auxiliary in front or do-support, the object asked, or
    the subject asked with the verb in another of its forms."""
    bases, forms = verb_forms
    words = verb.split()
    main = words[-1]
    base = next((b for b in bases.get(main, []) if b != main), main)
    if roll < 0.25 and len(words) == 1:  # the subject asked, the verb in another form
        other = OTHER_TENSE.get(main)
        if other is None:
            others = [f for f in forms.get(base, []) + [base] if f != main and not f.endswith("ing")]
            other = ([f for f in others if f.endswith("ed")] or others or [main])[0]
        return f"who {other} {obj} ?"
    if words[0] in AUXILIARIES:  # "can S see O ?", "is S O ?", "what was S ?"
        rest = " ".join(words[1:])
        if roll < 0.7:
            return " ".join(w for w in (words[0], subject, rest, obj) if w) + " ?"
        first = OTHER_TENSE.get(words[0], words[0]) if len(words) == 1 else words[0]
        return "what " + " ".join(w for w in (first, subject, rest) if w) + " ?"
    tense = "does" if main.endswith("s") else "did"
    if roll < 0.7:
        return f"{tense} {subject} {base} {obj} ?"
    return f"what {tense} {subject} {base} ?"


def write_english_questions(path, q, facts, verb_forms, seed=13):
    def ask(rng, subject, verb, obj):
        roll = rng.random()
        if roll >= 0.9:  # nothing matches
            obj = "the purple " + rng.choice(NOUNS)
            roll = 0.5
        return english_question(subject, verb, obj, roll, verb_forms)

    write_asking(path, q, facts, ask, seed)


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


def best(repeat, command, stdin_path, cwd):
    runs = [run(command, stdin_path, cwd) for _ in range(repeat)]
    return min(runs, key=lambda r: r[0])


def best_each(repeat, binaries, stdin_path, cwd, before=None):
    """The best run of each binary, the binaries taking turns so that both see the
    same load of the machine; `before` runs ahead of every run (to remove a file)."""
    runs = {binary: [] for binary in binaries}
    for _ in range(repeat):
        for binary in binaries:
            if before:
                before()
            runs[binary].append(run([binary], stdin_path, cwd))
    return {binary: min(runs[binary], key=lambda r: r[0]) for binary in binaries}


def wait_for_prompt(child, output, seen):
    """Reads the child's output into `output` until more than `seen` prompts have
    been printed; gives the number printed so far."""
    while True:
        select.select([child.stdout], [], [])
        chunk = os.read(child.stdout.fileno(), 1 << 16)
        if not chunk:
            sys.exit("factchat ended before its prompt")
        output += chunk
        if output.count(b">>") > seen:
            return output.count(b">>")


def first_answer(binary, question, cwd):
    """Runs the binary through pipes, waits for the prompt that ends start-up, and
    asks `question` twice. Gives the seconds from sending each question to the
    prompt after its answer: the first answer's wait after start-up's end, and a
    later one's, which is mostly what the pipes themselves cost."""
    child = subprocess.Popen([binary], cwd=cwd, stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    output = bytearray()
    child.stdin.write(b"bench\n")
    child.stdin.flush()
    prompts = wait_for_prompt(child, output, 0)
    waits = []
    for _ in range(2):
        sent = time.perf_counter()
        child.stdin.write(question.encode() + b"\n")
        child.stdin.flush()
        prompts = wait_for_prompt(child, output, prompts)
        waits.append(time.perf_counter() - sent)
    child.stdin.write(b"bye .\n")
    child.stdin.close()
    child.stdout.read()
    child.wait()
    return waits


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


def fresh_directory(*parts):
    directory = os.path.join(*parts)
    os.makedirs(directory)
    shutil.copy(os.path.join(ROOT, "data", "verbs.ia"), directory)
    return directory


def learn_text(args, binaries, work, text_dir, text):
    """Learns `text` (in text_dir) with every binary; gives each one's row part and
    the triples learnt (the same for every binary, or the run stops)."""
    dialogue = os.path.join(work, "read.in")
    with open(dialogue, "w") as out:
        out.write("bench\nread a file .\n" + os.path.basename(text) + "\nbye .\n")
    saved = os.path.join(text_dir, "memory.ia")

    def remove_memory():
        if os.path.exists(saved):
            os.remove(saved)

    runs = best_each(args.repeat, binaries, dialogue, text_dir, remove_memory)
    learnt = {}
    for binary in binaries:  # once more each, to compare what they learnt
        remove_memory()
        run([binary], dialogue, text_dir)
        learnt[binary] = open(saved, "rb").read()
    if len(set(learnt.values())) != 1:
        sys.exit("the binaries learnt different memories from " + text)
    wc_s = best(args.repeat, ["wc", "-w", os.path.basename(text)], os.devnull, text_dir)[0]
    parts = {b: {"text_s": runs[b][0], "text_peak": runs[b][1], "wc_s": wc_s}
             for b in binaries}
    return parts, memory_triples(saved)


def measure(n, args, binaries, lexicon, sqlite, base):
    """Every workload at N, for every binary: {binary: row}."""
    work = os.path.join(base, str(n))
    rows = {binary: {"n": n} for binary in binaries}

    # Learning a text file.
    text_dir = fresh_directory(work, "text")
    text = os.path.join(text_dir, "book.txt")
    write_text(text, n, Workload(n))
    parts, triples = learn_text(args, binaries, work, text_dir, text)
    for binary in binaries:
        rows[binary].update(parts[binary])
        rows[binary]["learnt"] = len(triples)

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
        for binary in binaries:
            rows[binary]["sqlite_s"] = min(times)

    # Start-up and shut-down with a memory of N facts.
    memory_dir = fresh_directory(work, "memory")
    memory = os.path.join(memory_dir, "memory.ia")
    facts = write_memory(memory, n, Workload(n, seed=3), lexicon)
    wc_memory_s = best(args.repeat, ["wc", "-w", "memory.ia"], os.devnull, memory_dir)[0]
    bye = os.path.join(work, "bye.in")
    with open(bye, "w") as out:
        out.write("bench\nbye .\n")
    runs = best_each(args.repeat, binaries, bye, memory_dir)
    for binary in binaries:
        rows[binary]["memory_s"], rows[binary]["memory_peak"], _ = runs[binary]
        rows[binary]["wc_memory_s"] = wc_memory_s

    # The first answer's wait after start-up's end, through pipes; the memory.ia is
    # saved again by every run, as it was.
    subject, verb, obj = facts[0]
    for binary in binaries:
        rows[binary]["first_wait_s"] = rows[binary]["pipe_wait_s"] = float("inf")
    for _ in range(args.repeat):
        for binary in binaries:
            first, later = first_answer(binary, f"who {verb} {obj} ?", memory_dir)
            rows[binary]["first_wait_s"] = min(rows[binary]["first_wait_s"], first)
            rows[binary]["pipe_wait_s"] = min(rows[binary]["pipe_wait_s"], later)

    # Questions against it: one, then Q.
    one = os.path.join(work, "question.in")
    write_questions(one, 1, facts)
    runs = best_each(args.repeat, binaries, one, memory_dir)
    first_s = {binary: runs[binary][0] for binary in binaries}
    for binary in binaries:
        rows[binary]["first_s"] = first_s[binary] - rows[binary]["memory_s"]
    questions = os.path.join(work, "questions.in")
    write_questions(questions, args.questions, facts)
    runs = best_each(args.repeat, binaries, questions, memory_dir)
    for binary in binaries:
        row = rows[binary]
        row["dialogue_s"], row["dialogue_peak"], printed = runs[binary]
        row["lines"] = printed.count(b"    ") / args.questions
        row["question_us"] = (row["dialogue_s"] - first_s[binary]) / (args.questions - 1) * 1e6
    if len({runs[binary][2] for binary in binaries}) != 1:
        sys.exit(f"the binaries answered the questions differently at N={n:,}")

    # The same memory, asked in everyday English with --natural.
    natural = [b for b in binaries if b"--natural" in subprocess.run(
        [b, "--help"], stdout=subprocess.PIPE, check=False).stdout]
    if natural:
        shutil.copy(os.path.join(ROOT, "data", "forms.ia"), memory_dir)
        verb_forms = load_forms(os.path.join(ROOT, "data", "forms.ia"))
        english_one = os.path.join(work, "english-question.in")
        write_english_questions(english_one, 1, facts, verb_forms)
        english = os.path.join(work, "english-questions.in")
        write_english_questions(english, args.questions, facts, verb_forms)
        for binary in natural:
            one_run = min((run([binary, "--natural"], english_one, memory_dir)
                           for _ in range(args.repeat)), key=lambda r: r[0])
            all_run = min((run([binary, "--natural"], english, memory_dir)
                           for _ in range(args.repeat)), key=lambda r: r[0])
            row = rows[binary]
            row["natural_first_s"] = one_run[0] - row["memory_s"]
            row["natural_s"], row["natural_peak"], printed = all_run
            row["natural_unknown"] = printed.count(b"I don't know\n") / args.questions
            row["natural_us"] = (all_run[0] - one_run[0]) / (args.questions - 1) * 1e6
        os.remove(os.path.join(memory_dir, "forms.ia"))

    # A memory of as many subjects as facts: start-up and bye, then one question.
    distinct_dir = fresh_directory(work, "distinct")
    write_distinct_memory(os.path.join(distinct_dir, "memory.ia"), n, Workload(n, seed=5),
                          lexicon)
    runs_bye = best_each(args.repeat, binaries, bye, distinct_dir)
    runs_one = best_each(args.repeat, binaries, one, distinct_dir)
    for binary in binaries:
        rows[binary]["distinct_peak"] = max(runs_bye[binary][1], runs_one[binary][1])
    return rows


def measure_book(megabytes, args, binaries, base):
    """tools/make_text.py prose learnt by every binary: {binary: row part}."""
    work = os.path.join(base, "book")
    text_dir = fresh_directory(work, "text")
    text = os.path.join(text_dir, "prose.txt")
    with open(text, "wb") as out:
        subprocess.run([sys.executable, os.path.join(ROOT, "tools", "make_text.py"),
                        str(megabytes)], stdout=out, check=True)
    parts, triples = learn_text(args, binaries, work, text_dir, text)
    for binary in binaries:
        parts[binary]["learnt"] = len(triples)
    return parts


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--sizes", default="10000,100000,1000000")
    parser.add_argument("--questions", type=int, default=500000)
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--binary", default=os.path.join(ROOT, "build", "factchat"))
    parser.add_argument("--reference", help="a second factchat to measure side by side")
    parser.add_argument("--book-mb", type=int, default=50,
                        help="megabytes of tools/make_text.py prose to learn (0: none)")
    parser.add_argument("--keep", help="work in this directory and keep the files")
    args = parser.parse_args()
    binaries = [os.path.abspath(args.binary)]
    if args.reference:
        binaries.append(os.path.abspath(args.reference))
    for binary in binaries:
        if not os.access(binary, os.X_OK):
            sys.exit(f"no executable at {binary}: build first")
    lexicon = load_lexicon(os.path.join(ROOT, "data", "verbs.ia"))
    if not find_tool(TIME, "time"):
        sys.exit("GNU time measures the peak memory")
    sqlite = find_tool("sqlite3", "sqlite3")
    base = args.keep or tempfile.mkdtemp(prefix="factchat-scale-")
    os.makedirs(base, exist_ok=True)
    try:
        measured = [measure(int(n), args, binaries, lexicon, sqlite, base)
                    for n in args.sizes.split(",")]
        book = measure_book(args.book_mb, args, binaries, base) if args.book_mb > 0 else None
    finally:
        if not args.keep:
            shutil.rmtree(base, ignore_errors=True)
    for binary in binaries:
        if len(binaries) > 1:
            print(f"{binary}:")
        report([rows[binary] for rows in measured], args.questions)
        print()
    report_targets(binaries, measured, book, args.book_mb)


def report(rows, questions):
    mb = 1024 * 1024
    head = ("N", "text s", "text MB", "wc -w s", "text/wc", "sqlite s", "text/sqlite",
            "start+bye s", "start+bye MB", "B/fact", "1st q s", f"{questions} q s", "us/q",
            "lines/q", "english us/q", "english MB", "unknown")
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
            f"{r['lines']:.1f}",
            f"{r['natural_us']:.1f}" if "natural_us" in r else "-",
            f"{r['natural_peak'] / mb:.1f}" if "natural_peak" in r else "-",
            f"{r['natural_unknown']:.2f}" if "natural_unknown" in r else "-"))
    widths = [max(len(line[i]) for line in lines) for i in range(len(head))]
    for line in lines:
        print("  ".join(cell.rjust(width) for cell, width in zip(line, widths)))
    first, last = rows[0], rows[-1]
    if last["n"] != first["n"]:
        def growth(key, per):
            return (last[key] / per(last)) / (first[key] / per(first))
        facts = lambda r: r["n"]
        print(f"per-unit cost at N={last['n']:,} over N={first['n']:,}: "
              f"learning a text {growth('text_s', facts):.2f}x, "
              f"start-up+shut-down {growth('memory_s', facts):.2f}x, "
              f"question {last['question_us'] / max(first['question_us'], 1e-9):.2f}x "
              "(target: each within 2x)")
    print("text: facts learnt from the text were "
          + ", ".join(f"{r['learnt']:,} of {r['n']:,}" for r in rows)
          + "; B/fact: peak resident bytes per fact of the memory and dialogue runs;"
          " 1st q s: the first question less start-up and shut-down; us/q: each further"
          " question, printing included; english: the questions in everyday English with"
          " --natural, their peak memory and the share answered \"I don't know\"")


def report_targets(binaries, measured, book, book_mb):
    """The figures that the speed targets name, at the largest N, each binary in a
    column of its own."""
    last, first = measured[-1], measured[0]
    n = last[binaries[0]]["n"]
    names = ["this binary"] + (["reference"] if len(binaries) > 1 else [])

    def line(label, cell, target):
        cells = [cell(b) for b in binaries]
        return [label] + cells + [target]

    def growth(binary, value):
        return value(last[binary]) / value(first[binary])

    per_fact = lambda key: (lambda r: r[key] / r["n"])
    lines = [["at N=%s" % f"{n:,}"] + names + ["target"]]
    lines.append(line("first question after start-up, s",
                      lambda b: f"{last[b]['first_s']:.3f}", "<= 0.020"))
    lines.append(line("  the same, waited for through pipes, s",
                      lambda b: f"{last[b]['first_wait_s']:.3f}", "<= 0.020"))
    lines.append(line("  a later question through pipes, ms",
                      lambda b: f"{last[b]['pipe_wait_s'] * 1e3:.2f}", "-"))
    lines.append(line("start-up + bye / wc -w on memory.ia",
                      lambda b: f"{last[b]['memory_s'] / last[b]['wc_memory_s']:.2f}",
                      "keep (1.3 to 2.7)"))
    lines.append(line("peak bytes per fact, memory and questions",
                      lambda b: "%.0f" % (max(last[b]["memory_peak"], last[b]["dialogue_peak"])
                                          / last[b]["n"]), "<= 200"))
    lines.append(line("peak bytes per fact, distinct subjects",
                      lambda b: "%.0f" % (last[b]["distinct_peak"] / last[b]["n"]), "<= 200"))
    lines.append(line("peak bytes per fact learnt, text",
                      lambda b: "%.0f" % (last[b]["text_peak"] / last[b]["learnt"]), "<= 200"))
    lines.append(line("learning the text / wc -w",
                      lambda b: f"{last[b]['text_s'] / last[b]['wc_s']:.2f}", "<= 5"))
    if book:
        lines.append(line(f"peak bytes per fact learnt, make_text {book_mb} MB",
                          lambda b: "%.0f" % (book[b]["text_peak"] / book[b]["learnt"]), "<= 200"))
        lines.append(line(f"learning make_text {book_mb} MB / wc -w",
                          lambda b: f"{book[b]['text_s'] / book[b]['wc_s']:.2f}", "<= 5"))
    english = lambda key, form: (lambda b: form(last[b]) if key in last[b] else "-")
    lines.append(line("english question with --natural / question, us",
                      english("natural_us", lambda r: "%.1f / %.1f = %.1f" % (
                          r["natural_us"], r["question_us"],
                          r["natural_us"] / max(r["question_us"], 1e-9))), "<= 10"))
    lines.append(line("  first english question after start-up, s",
                      english("natural_first_s", lambda r: f"{r['natural_first_s']:.3f}"), "-"))
    lines.append(line("peak memory with --natural / without",
                      english("natural_peak", lambda r: "%.3f" % (
                          r["natural_peak"] / max(r["memory_peak"], r["dialogue_peak"]))),
                      "<= 1.10"))
    if last[binaries[0]]["n"] != first[binaries[0]]["n"]:
        over = f"{n:,} over {first[binaries[0]]['n']:,}"
        lines.append(line(f"per-unit cost {over}: learning",
                          lambda b: f"{growth(b, per_fact('text_s')):.2f}", "<= 2"))
        lines.append(line(f"per-unit cost {over}: start-up + bye",
                          lambda b: f"{growth(b, per_fact('memory_s')):.2f}", "<= 2"))
        lines.append(line(f"per-unit cost {over}: question",
                          lambda b: "%.2f" % (last[b]["question_us"]
                                              / max(first[b]["question_us"], 1e-9)), "<= 2"))
        lines.append(line(f"per-unit cost {over}: english question",
                          lambda b: "%.2f" % (last[b]["natural_us"]
                                              / max(first[b]["natural_us"], 1e-9))
                          if "natural_us" in last[b] and "natural_us" in first[b] else "-",
                          "<= 2"))
    widths = [max(len(row[i]) for row in lines) for i in range(len(lines[0]))]
    for row in lines:
        print("  ".join([row[0].ljust(widths[0])] +
                        [cell.rjust(width) for cell, width in zip(row[1:], widths[1:])]))


if __name__ == "__main__":
    main()
