#!/usr/bin/env python3
"""Writes N megabytes of everyday English sentences to standard output, for timing
"read a file .". The same N always gives the same bytes. The sentences use verbs of
data/verbs.ia and draw their subjects from about a hundred thousand names and
noun phrases, so the number of distinct subjects grows with the file; pronouns,
judgements, abbreviations, decimal numbers, commas and question marks appear as in
ordinary prose.

Usage: tools/make_text.py N_MEGABYTES > file
"""

import argparse
import random
import sys

FIRST = """anna ben carla david emma frank grace henry irene jack karen leo maria nick olga
peter rosa sam tina victor wendy alex bella chris diana eric fiona george hannah ivan julia
kevin laura mike nina oscar paula quentin rachel steve theresa ursula vincent walter yvonne
zoe adam betty colin dora edgar flora gustav helen igor joan kurt lucy martin nora otto pia
ralph sofia tom una vera will xenia yusuf zara arthur bruno cecile dennis elsa felix gloria
hugo ines jonas klara lars mona noah ophelia paul rita simon tanja ulf viola""".split()

LAST = """smith jones brown miller davis wilson moore taylor anderson thomas jackson white
harris martin thompson garcia martinez robinson clark lewis lee walker hall allen young king
wright scott green baker adams nelson hill campbell mitchell roberts carter phillips evans
turner torres parker collins edwards stewart morris murphy cook rogers morgan peterson cooper
reed bailey bell gomez kelly howard ward cox diaz richardson wood watson brooks bennett gray
james reyes cruz hughes price myers long foster sanders ross morales powell sullivan russell
ortiz jenkins gutierrez perry butler barnes fisher henderson coleman simmons patterson jordan
reynolds hamilton graham kim gonzales alexander ramos wallace griffin west cole hayes chavez
gibson bryant ellis stevens murray ford marshall owens mcdonald harrison ruiz kennedy wells
alvarez woods mendoza castillo olson webb washington tucker freeman burns henry vasquez snyder
simpson crawford jimenez porter mason shaw gordon wagner hunter romero hicks dixon hunt palmer
robertson black holmes stone meyer boyd mills warren fox rose rice moreno schmidt patel
ferguson nichols herrera medina ryan fernandez weaver daniels stephens gardner payne kelley
dunn pierce arnold tran spencer peters hawkins grant hansen castro hoffman hart elliott
cunningham knight bradley""".split()

ADJECTIVES = """old young big small tall short happy sad quiet loud kind clever lazy busy
brave shy friendly angry tired hungry rich poor new red green blue black white grey brown
little pretty ugly strong weak fast slow warm cold wet dry clean dirty noisy calm funny
serious careful famous local foreign modern ancient gentle proud""".split()

NOUNS = """dog cat bird horse cow sheep pig mouse fish rabbit car bike bus train boat plane
house garden kitchen school shop office street park river lake bridge tower church farm
teacher doctor nurse farmer baker driver pilot student child baby neighbour friend brother
sister mother father uncle aunt cousin king queen book letter song picture phone computer
table chair door window bottle cup plate apple bread cheese soup cake coffee tea milk water
city village country team club band company shop market hotel restaurant station library
museum hospital""".split()

PLACES = ["london", "paris", "berlin", "rome", "madrid", "the city", "the village",
          "the country", "the mountains", "the north", "the south", "a farm", "a small flat",
          "the old house", "a big town", "the coast"]

# (verb, kinds of object it takes)
VERBS = [
    ("is", "adjective"), ("was", "adjective"), ("is", "a_noun"), ("was", "a_noun"),
    ("has", "a_noun"), ("had", "a_noun"), ("likes", "noun_plural"), ("loves", "noun_plural"),
    ("hates", "noun_plural"), ("wants", "a_noun"), ("needs", "a_noun"), ("knows", "person"),
    ("lives", "place"), ("lived", "place"), ("eats", "food"), ("ate", "food"),
    ("drinks", "drink"), ("sees", "person"), ("saw", "the_noun"), ("makes", "food"),
    ("made", "a_noun"), ("gets", "a_noun"), ("gives", "gift"), ("takes", "the_noun"),
    ("plays", "game"), ("works", "place"), ("reads", "a_noun"), ("writes", "a_noun"),
    ("wrote", "a_noun"), ("runs", "adverb"), ("swims", "adverb"), ("owns", "a_noun"),
    ("speaks", "language"), ("thinks", "adverb"), ("says", "word"), ("comes", "place"),
    ("became", "a_noun"), ("can", "can_do"), ("will", "can_do"), ("is", "going"),
]

FOOD = "bread cheese soup cake apples fish rice pasta eggs salad potatoes chocolate".split()
DRINKS = "tea coffee milk water juice wine beer lemonade".split()
GAMES = "football tennis chess cards golf the piano the guitar the violin".split()
LANGUAGES = "english french german spanish italian polish greek dutch".split()
ADVERBS = ["fast", "slowly", "well", "badly", "often", "every day", "at night", "in the morning"]
DOING = "swim run read write cook drive sing dance play work".split()
WORDS = "hello goodbye yes no thanks sorry".split()


def plural(noun):
    if noun.endswith(("s", "sh", "ch")):
        return noun + "es"
    if noun.endswith("y") and noun[-2] not in "aeiou":
        return noun[:-1] + "ies"
    if noun == "child":
        return "children"
    if noun == "mouse":
        return "mice"
    if noun == "sheep" or noun == "fish":
        return noun
    return noun + "s"


def article(word):
    return ("an " if word[0] in "aeiou" else "a ") + word


class Writer:
    def __init__(self, seed):
        self.rng = random.Random(seed)

    def pick(self, items):
        return items[self.rng.randrange(len(items))]

    def person(self):
        first = self.pick(FIRST)
        if self.rng.random() < 0.15:
            return ("Mr. " if self.rng.random() < 0.5 else "Mrs. ") + self.pick(LAST).capitalize()
        return first + " " + self.pick(LAST)

    def subject(self):
        roll = self.rng.random()
        if roll < 0.55:
            return self.person()
        if roll < 0.75:
            return "the " + self.pick(ADJECTIVES) + " " + self.pick(NOUNS)
        if roll < 0.9:
            return self.pick(FIRST) + "'s " + self.pick(NOUNS)
        return "the " + self.pick(NOUNS) + " of " + self.person()

    def obj(self, kind):
        if kind == "adjective":
            word = self.pick(ADJECTIVES)
            return ("very " + word) if self.rng.random() < 0.2 else word
        if kind == "a_noun":
            noun = self.pick(NOUNS)
            return article(self.pick(ADJECTIVES) + " " + noun) if self.rng.random() < 0.4 else article(noun)
        if kind == "the_noun":
            return "the " + self.pick(NOUNS)
        if kind == "noun_plural":
            return plural(self.pick(NOUNS))
        if kind == "person":
            return self.person()
        if kind == "place":
            return "in " + self.pick(PLACES)
        if kind == "food":
            return self.pick(FOOD)
        if kind == "drink":
            return self.pick(DRINKS)
        if kind == "gift":
            return self.pick(FIRST) + " " + article(self.pick(NOUNS))
        if kind == "game":
            return self.pick(GAMES)
        if kind == "language":
            return self.pick(LANGUAGES)
        if kind == "adverb":
            return self.pick(ADVERBS)
        if kind == "word":
            return '"' + self.pick(WORDS) + '"'
        if kind == "can_do":
            return self.pick(DOING)
        if kind == "going":
            return "going to " + self.pick(PLACES)
        raise ValueError(kind)

    def clause(self, subject):
        verb, kind = self.pick(VERBS)
        return subject + " " + verb + " " + self.obj(kind)

    def sentence(self):
        roll = self.rng.random()
        if roll < 0.50:
            text = self.clause(self.subject())
        elif roll < 0.62:
            text = self.clause(self.pick(["he", "she", "it", "this", "that"]))
        elif roll < 0.70:
            text = self.clause(self.pick(["his", "her", "its"]) + " " + self.pick(NOUNS))
        elif roll < 0.75:
            text = self.pick(["good", "bad", "good food is rare", "bad luck"])
        elif roll < 0.82:
            text = self.clause(self.subject()) + " , " + self.clause(self.subject())
        elif roll < 0.86:
            text = self.clause(self.subject()) + " and " + self.obj("adjective")
        elif roll < 0.89:
            price = "%d.%d" % (self.rng.randrange(1, 100), self.rng.randrange(10))
            text = "the price of the " + self.pick(NOUNS) + " was " + price + " pounds"
        elif roll < 0.92:
            text = "is " + self.person() + " " + self.obj("adjective") + "?"
            return text[0].upper() + text[1:] + " "
        elif roll < 0.95:
            text = self.clause(self.subject()) + ", " + self.clause(self.pick(["he", "she"]))
        else:
            text = "you are " + self.obj("adjective") + " and your " + self.pick(NOUNS) + " is too"
        if self.rng.random() < 0.3:
            text = text[0].upper() + text[1:]
        end = ".\n" if self.rng.random() < 0.1 else ". "
        return text + end


def megabytes(text):
    value = float(text)
    if not value >= 0:
        raise argparse.ArgumentTypeError(f"not a number of megabytes: {text}")
    return value


def main():
    parser = argparse.ArgumentParser(
        prog="tools/make_text.py", description=__doc__.split("\n\nUsage:")[0],
        formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("megabytes", type=megabytes, metavar="N_MEGABYTES",
                        help="how much text to write, in megabytes of 1,000,000 bytes")
    wanted = int(parser.parse_args().megabytes * 1000000)
    writer = Writer(20261222)
    out = sys.stdout.buffer
    written = 0
    chunk = []
    chunk_size = 0
    while written + chunk_size < wanted:
        text = writer.sentence().encode("ascii")
        chunk.append(text)
        chunk_size += len(text)
        if chunk_size >= 1 << 20:
            out.write(b"".join(chunk))
            written += chunk_size
            chunk, chunk_size = [], 0
    data = b"".join(chunk)[: wanted - written]
    out.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
