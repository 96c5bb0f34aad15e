#!/usr/bin/env python3
"""factchat against a second, independent implementation of its dialogue.

A small model of the conversation written from the behaviour alone (statements,
links, pronouns, questions, judgements, link walks, "!" and "^", the memory file,
token and name cutting, white space, reading a text file) is run side by side with
the real program on random dialogues. Each dialogue is piped into the program in a
scratch directory with a fixed verb lexicon; about half of them start from the
memory.ia that the previous one left, and some read a random text of one of the
sizes where the readers' buffers turn (0, 1, 19 to 21, 199, 200 and 64 KiB give or
take one byte). What the program prints after its banner, the memory.ia it writes
and the trans.ia of a reading must equal the model's, byte for byte, and the exit
status must be 1. Taught rules are left out: no dialogue asks for them.

Usage: dialogue_model_test.py FACTCHAT_BINARY [DIALOGUES [SEED]]
"""
import os
import random
import subprocess
import sys
import tempfile

VERBS = [(b"is", 1, 0), (b"likes", 2, 0), (b"has", 2, 1), (b"been", 1, 3), (b"are", 1, 0),
         (b"am", 1, 0), (b"was", 1, 1), (b"running", 5, 4)]
VERBS_FILE = b"".join(b"%s %d %d\n" % verb for verb in VERBS) + b"\xa3$#e#$\xa3\n"
FILLERS = {b"of", b"to", b"from", b"in", b"with", b"on", b"for", b"since", b"a", b"an", b"the",
           b"over"}
QUESTION_WORDS = {b"what", b"which", b"where", b"who", b"why", b"how", b"What", b"Which",
                  b"Where", b"Who", b"Why", b"How"}
SUBJECT_PRONOUNS = {b"this", b"This", b"he", b"she", b"it", b"He", b"She", b"It"}
POSSESSIVE_PRONOUNS = {b"his", b"her", b"its", b"His", b"Her", b"Its"}
MARK_SUBJECT, MARK_VERB, MARK_OBJECT, MARK_END = (b"\xa3$#" + letter + b"#$\xa3"
                                                  for letter in (b"o", b"v", b"a", b"e"))
MARKERS = {MARK_SUBJECT, MARK_VERB, MARK_OBJECT, MARK_END}
WHITE_SPACE = b" \t\n\v\f\r\0"
PRONOUN_SUBJECT_MAX = 100  # words of the longest subject a pronoun stands for
TEXT_PRONOUNS = {b"this", b"that", b"he", b"she", b"it"}
TEXT_POSSESSIVES = {b"his", b"her", b"its"}


def verb_of(word):
    """(type, time) of the first lexicon entry for the word, or None."""
    for text, verb_type, verb_time in VERBS:
        if text == word:
            return verb_type, verb_time
    return None


def phrases_match(stored, asked):
    """True when the phrases are equal, or equal once filler words are left out."""
    return [w for w in stored if w not in FILLERS] == [w for w in asked if w not in FILLERS]


def tokens_of(data):
    tokens, current = [], bytearray()
    for byte in data:
        if byte in WHITE_SPACE:
            if current:
                tokens.append(bytes(current))
            current = bytearray()
        else:
            current.append(byte)
    if current:
        tokens.append(bytes(current))
    return tokens


def sequence_length(token, i):
    """Length of the well-formed UTF-8 multi-byte sequence at token[i], else 0."""
    lead = token[i]
    length = (2 if 0xC2 <= lead <= 0xDF else 3 if 0xE0 <= lead <= 0xEF else
              4 if 0xF0 <= lead <= 0xF4 else 0)
    if length == 0 or i + length > len(token):
        return 0
    try:
        token[i:i + length].decode("utf-8")
    except UnicodeDecodeError:
        return 0
    return length


def cut(token, keep):
    """The token's first `keep` bytes, less a character that would be split."""
    if len(token) <= keep:
        return token
    i = 0
    while i < keep:
        length = sequence_length(token, i)
        if length == 0:
            i += 1
        elif i + length > keep:
            return token[:i]
        else:
            i += length
    return token[:keep]


class Fact:
    def __init__(self, subject, verb, words):
        self.subject, self.verb, self.words = subject, verb, words
        self.good, self.number, self.why, self.so = 0, 0, [], []


class Conversation:
    def __init__(self, name):
        self.name, self.possessive = name, name + b"'s"
        self.subjects = []  # [words, [[words, type, time, [Fact]]]] in order of first telling
        self.next_number = 0
        self.current = None
        self.sentence = []
        self.printed = []

    # Printing.
    def say(self, text):
        self.printed.append(text)

    def say_phrase(self, words):
        for word in words:
            self.say(word + b"  ")

    def say_fact(self, fact):
        self.say_phrase(fact.subject[0])
        self.say(b"  ")
        self.say_phrase(fact.verb[0])
        self.say(b"  ")
        self.say_phrase(fact.words)
        self.say(b"\n")

    # The facts.
    def facts(self):
        for subject in self.subjects:
            for verb in subject[1]:
                yield from verb[3]

    def insert(self, subject_words, verb_words, object_words, verb_type, verb_time):
        subject = next((s for s in self.subjects if s[0] == subject_words), None)
        if subject is None:
            subject = [subject_words, []]
            self.subjects.append(subject)
        verb = next((v for v in subject[1] if v[0] == verb_words), None)
        if verb is None:
            verb = [verb_words, verb_type, verb_time, []]
            subject[1].append(verb)
        fact = next((f for f in verb[3] if f.words == object_words), None)
        if fact is None:
            fact = Fact(subject, verb, object_words)
            verb[3].append(fact)
        return fact

    def give_number(self, fact):
        if fact.number == 0:
            self.next_number = max(self.next_number, 1)
            fact.number = self.next_number
            self.next_number += 1

    # Sentences.
    def rewrite(self):
        words, i = self.sentence, 0
        while i < len(words):
            word = words[i]
            following = words[i + 1] if i + 1 < len(words) else None
            if word in (b"i", b"I"):
                words[i] = self.name
                if following == b"have":
                    words[i + 1] = b"has"
                    i += 1
            elif word in (b"am", b"Am"):
                words[i] = b"is"
            elif word in (b"you", b"You"):
                words[i] = b"i"
                if following in (b"are", b"were"):
                    words[i + 1] = b"am" if following == b"are" else b"was"
                    i += 1
            elif word in (b"my", b"My", b"mine", b"Mine"):
                words[i] = self.possessive
            elif word in (b"me", b"Me"):
                words[i] = self.name
            elif word in (b"your", b"Your"):
                words[i] = b"my"
            i += 1

    def split_statement(self):
        words = self.sentence
        if len(words) < 3 or verb_of(words[0]):
            return None
        parts, codes, found = ([], [], []), [None, None], False
        for word in words:
            verb = verb_of(word)
            if verb and not (verb[1] == 4 and not found):
                parts[1].append(word)
                codes[0] = verb[0]
                if not found:
                    codes[1] = verb[1]
                found = True
            else:
                parts[2 if found else 0].append(word)
        return parts + tuple(codes) if found else None

    def split_question(self):
        if len(self.sentence) < 2:
            return None
        parts, found = ([], [], []), False
        for word in self.sentence:
            if verb_of(word):
                parts[1].append(word)
                found = True
            else:
                parts[2 if found else 0].append(word)
        return parts

    def rewrite_text(self):
        words, i = self.sentence, 0
        while i < len(words):
            following = words[i + 1] if i + 1 < len(words) else None
            if words[i] in (b"you", b"You"):
                words[i] = b"i"
                if following in (b"are", b"were"):
                    words[i + 1] = b"am" if following == b"are" else b"was"
                    i += 1
            elif words[i] in (b"your", b"Your"):
                words[i] = b"my"
            i += 1

    def read_text(self, text):
        """Learns from a text as "read a file ." does; gives what trans.ia holds."""
        trans = text.replace(b".", b"\n.\n") + b"\n.\n" + MARK_END
        last = None
        for token in tokens_of(trans):
            stands_for = last is not None and len(last.subject[0]) <= PRONOUN_SUBJECT_MAX
            if len(token) > 19:
                continue
            if token == b"." and self.sentence[:1] in ([b"good"], [b"bad"]) and last:
                last.good = 1 if self.sentence[:1] == [b"good"] else 2
                self.sentence = []
            elif token in (b".", b","):
                self.rewrite_text()
                split = self.split_statement()
                self.sentence = []
                if split is not None:
                    last = self.insert(*split)
            elif token == MARK_END:
                return trans  # the words since the last sentence end stay
            elif token in TEXT_PRONOUNS and stands_for:
                self.sentence += last.subject[0]
            elif token in TEXT_POSSESSIVES and stands_for:
                self.sentence += last.subject[0] + [b"'s"]
            else:
                self.sentence.append(token)
        return trans

    def take_statement(self, comma):
        if comma:
            self.say(b"\n")
        previous, link = self.current, None
        if not comma and previous is not None:
            if self.sentence[:1] == [b"so"]:
                link, self.sentence = "so", self.sentence[1:]
            elif self.sentence[:3] == [b"that", b"is", b"why"]:
                link, self.sentence = "that is why", self.sentence[3:]
        self.rewrite()
        split = self.split_statement()
        self.sentence = []
        if split is None:
            return
        self.current = self.insert(*split)
        if link:
            self.give_number(previous)
            self.give_number(self.current)
            reason, consequence = (previous, self.current) if link == "so" else \
                (self.current, previous)
            reason.so.append(consequence.number)
            consequence.why.append(reason.number)

    def recall(self, subject, verb, object_words):
        found = False
        for fact in self.facts():
            matching = (phrases_match(fact.subject[0], subject) +
                        phrases_match(fact.verb[0], verb) +
                        phrases_match(fact.words, object_words))
            if matching >= 2:
                self.say_fact(fact)
                self.current, found = fact, True
        return found

    def take_question(self):
        if self.sentence[:1] and self.sentence[0] in QUESTION_WORDS:
            self.sentence = self.sentence[1:]
        self.rewrite()
        split = self.split_question()
        self.sentence = []
        if split is None:
            self.say(b"Sorry, I do not understand...\n")
        elif not self.recall(*split) and not self.recall(split[2], split[1], split[0]):
            self.say(b"I don't know\n")

    # The current fact.
    def follow_links(self, numbers):
        if not numbers:
            self.say(b"I don't know.\n")
        else:
            for number in list(numbers):
                reached = next((f for f in self.facts() if number and f.number == number), None)
                if reached is None:
                    self.say(b"I don't know.\n")
                else:
                    self.say_fact(reached)
            self.current = reached
        self.sentence = []

    def show_details(self):
        fact = self.current
        self.say(b"number:%d\nwhy_number:%d\nwhy:%s\nso_number:%d\nso:%s\n" % (
            fact.number, len(fact.why), b"".join(b"%d" % n for n in fact.why), len(fact.so),
            b"".join(b"%d" % n for n in fact.so)))

    def list_memory(self):
        for subject in self.subjects:
            self.say_phrase(subject[0])
            for v, verb in enumerate(subject[1]):
                self.say(b"\t(type:%d time:%d) " % (verb[1], verb[2]))
                self.say_phrase(verb[0])
                for o, fact in enumerate(verb[3]):
                    self.say(b"\t(good:%d) " % fact.good)
                    self.say_phrase(fact.words)
                    self.say(b" %d %d " % (fact.number, len(fact.why)))
                    if fact.why:
                        self.say(b"(%d) " % fact.why[0])
                    self.say(b"%d " % len(fact.so))
                    if fact.so:
                        self.say(b"(%d) " % fact.so[0])
                    self.say(b"\n")
                    if o + 1 < len(verb[3]):
                        self.say(b"\t\t\t\t")
                if v + 1 < len(subject[1]):
                    self.say(b"\t")

    def take_token(self, token):
        """Handles one typed token; False when the run ends."""
        have_current = self.current is not None
        stands_for = have_current and len(self.current.subject[0]) <= PRONOUN_SUBJECT_MAX
        full_stop, question = token == b".", token == b"?"
        first = self.sentence[:1]
        if full_stop and first == [b"bye"]:
            return False
        if full_stop and self.sentence[:3] == [b"read", b"a", b"file"]:
            self.sentence = []
            return "read"
        if full_stop and first in ([b"good"], [b"bad"]) and have_current:
            self.current.good = 1 if first == [b"good"] else 2
            self.sentence = []
        elif question and first == [b"why"] and have_current:
            self.follow_links(self.current.why)
        elif question and self.sentence[:2] == [b"and", b"so"] and have_current:
            self.follow_links(self.current.so)
        elif full_stop or token == b",":
            self.take_statement(token == b",")
        elif question:
            self.take_question()
        elif token == b"^":
            self.list_memory()
        elif token == b"!" and have_current:
            self.show_details()
        elif token in SUBJECT_PRONOUNS and stands_for:
            self.sentence += self.current.subject[0]
            return True
        elif token in POSSESSIVE_PRONOUNS and stands_for:
            self.sentence += self.current.subject[0] + [b"'s"]
            return True
        else:
            self.sentence.append(token)
            return True
        self.say(b">>")
        return True

    # The memory file.
    def load(self, data):
        tokens = tokens_of(data)
        self.next_number, i = int(tokens[0]), 1

        def phrase():
            nonlocal i
            words = []
            while tokens[i] not in MARKERS:
                words.append(tokens[i])
                i += 1
            return words

        while tokens[i] != MARK_END:
            if tokens[i] == MARK_SUBJECT:
                i += 1
                subject = phrase()
            elif tokens[i] == MARK_VERB:
                codes, i = (int(tokens[i + 1]), int(tokens[i + 2])), i + 3
                verb = phrase()
            else:
                good, number, count, i = int(tokens[i + 1]), int(tokens[i + 2]), \
                    int(tokens[i + 3]), i + 4
                why, i = [int(n) for n in tokens[i:i + count]], i + count
                count, i = int(tokens[i]), i + 1
                so, i = [int(n) for n in tokens[i:i + count]], i + count
                fact = self.insert(list(subject), list(verb), phrase(), *codes)
                fact.good, fact.number, fact.why, fact.so = good, number, why, so

    def saved(self):
        tokens = [b"%d" % self.next_number]
        for subject in self.subjects:
            tokens += [MARK_SUBJECT] + subject[0]
            for verb in subject[1]:
                tokens += [MARK_VERB, b"%d" % verb[1], b"%d" % verb[2]] + verb[0]
                for fact in verb[3]:
                    tokens += [MARK_OBJECT, b"%d" % fact.good, b"%d" % fact.number]
                    tokens += [b"%d" % len(fact.why)] + [b"%d" % n for n in fact.why]
                    tokens += [b"%d" % len(fact.so)] + [b"%d" % n for n in fact.so]
                    tokens += fact.words
        return b"".join(token + b"\n" for token in tokens + [MARK_END])


def expected_run(typed, memory, files):
    """What the program prints after its banner, its memory.ia afterwards, and the
    trans.ia of its last reading (None without one). `files` maps the names of the
    files in the working directory to their bytes."""
    tokens = tokens_of(typed)
    if not tokens:
        return b"\nYour name:", memory, None
    conversation = Conversation(cut(tokens[0], 17))
    if memory is not None:
        conversation.load(memory)
    conversation.say(b"\nYour name:\n>>")
    trans, i = None, 1
    while i < len(tokens):
        went_on = conversation.take_token(cut(tokens[i], 19))
        i += 1
        if not went_on:
            break
        if went_on == "read":
            conversation.say(b"\nFile name:")
            if i == len(tokens):
                break  # the input ended before a name: the run ends as at "bye ."
            name = cut(tokens[i], 199)
            i += 1
            conversation.say(b"\n")
            if name in files:
                trans = conversation.read_text(files[name])
            conversation.say(b">>")
    return b"".join(conversation.printed), conversation.saved(), trans


WORDS = ("john mary cat dog big the a of in is is is likes has been running am Am are was i I "
         "you You my My me Me your Your mine Mine have were so so that why what What which Which "
         "where Where who Who WHO how How Why , . . . ? ? ! ^ he He she She it It his His her "
         "Her this This its Its good bad and so happy sad rich").split() + [
             "that is why", "and so", "So", "bye ,", "bye ?", "Bye ."]
LONG_WORDS = ["abcdefghijklmnopqrstuvwxyz", "aaaaaaaaaaaaaaaaa\u20ac", "aaaaaaaaaaaaaaaaaa\u00e9x",
              "\u00e9" * 12, "bbbbbbbbbbbbbbbb\U0001F600", "ccccccccccccccccccc"]
NAMES = ["anna", "bob", "abcdefghijklmnopqrstu", "aaaaaaaaaaaaaaaa\u00e9", "Zo\u00e9"]
SEPARATORS = [" ", " ", "  ", "\n", "\t", "\r\n", "\v", "\f"]


TEXT_WORDS = ("john mary cat dog big the a of is is is likes has been running are was you You "
              "your Your were he He she it It his her its this This that good Good bad happy "
              "so , , ? Mr. 3.5 tall? john's").split() + [
                  "a" * 19, "b" * 20, "c" * 21, "\u00e9" * 10, "x\0y"]
TEXT_SEPARATORS = [" ", " ", " ", "\n", "\t", "\r\n", ". ", ".", " . ", ".\n", " , "]
TEXT_SIZES = [0, 1, 19, 20, 21, 199, 200, 65535, 65536, 65537]


def random_text(rng):
    """Random prose of one of the sizes where a reader's buffers turn."""
    size = rng.choice(TEXT_SIZES)
    text = bytearray()
    while len(text) < size:
        word = rng.choice(TEXT_WORDS).encode() if rng.random() > 0.0005 else MARK_END
        text += word + rng.choice(TEXT_SEPARATORS).encode()
    return bytes(text[:size])


def random_dialogue(rng):
    if rng.random() < 0.02:
        return rng.choice(["", " \n", "\r\n\t"]).encode()
    tokens = [rng.choice(NAMES)]
    for _ in range(rng.randint(0, 60)):
        tokens.append(rng.choice(WORDS) if rng.random() > 0.05 else rng.choice(LONG_WORDS))
        if rng.random() < 0.003:
            tokens += ["bye", "."]
        if rng.random() < 0.01:
            tokens += [".", "read", "a", "file", ".", rng.choice(["book.txt", "book.txt", "none.txt"])]
    return "".join(token + rng.choice(SEPARATORS) for token in tokens).encode()


def main():
    binary = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 300
    rng = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 1)
    with tempfile.TemporaryDirectory() as directory:
        memory_path = os.path.join(directory, "memory.ia")
        with open(os.path.join(directory, "verbs.ia"), "wb") as verbs:
            verbs.write(VERBS_FILE)
        readings = 0
        for _ in range(count):
            typed = random_dialogue(rng)
            book = random_text(rng)
            with open(os.path.join(directory, "book.txt"), "wb") as out:
                out.write(book)
            memory = None
            if os.path.exists(memory_path):
                if rng.random() < 0.5:
                    with open(memory_path, "rb") as saved:
                        memory = saved.read()
                else:
                    os.remove(memory_path)
            run = subprocess.run([binary], input=typed, cwd=directory, capture_output=True)
            printed = run.stdout[run.stdout.find(b"\n") + 1:]
            written = None
            if os.path.exists(memory_path):
                with open(memory_path, "rb") as saved:
                    written = saved.read()
            want_printed, want_written, want_trans = expected_run(typed, memory,
                                                                  {b"book.txt": book})
            trans = None
            if want_trans is not None:
                readings += 1
                with open(os.path.join(directory, "trans.ia"), "rb") as work:
                    trans = work.read()
            if (printed, written, trans, run.returncode) != (want_printed, want_written,
                                                               want_trans, 1):
                print("dialogue:", repr(typed))
                print("memory.ia before:", repr(memory))
                print("exit status:", run.returncode)
                print("printed:     ", repr(printed))
                print("want printed:", repr(want_printed))
                print("memory.ia:     ", repr(written))
                print("want memory.ia:", repr(want_written))
                print("book.txt:", repr(book))
                print("trans.ia:     ", repr(trans))
                print("want trans.ia:", repr(want_trans))
                return 1
    print(count, "dialogues agree,", readings, "of them reading a text")
    return 0


if __name__ == "__main__":
    sys.exit(main())
