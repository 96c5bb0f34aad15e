// Clause cutting: a sentence cut by its grammar into one fact per clause. Each
// clause's verb group (auxiliaries, modals, negation, the main verb, its particle and
// an infinitive right after it) is its verb phrase, the noun phrase before it its
// subject, the rest of the clause its object. Clauses joined by "and", "but", "or",
// "so", ";" or a comma before a subject or a verb give a fact each, a clause without
// a subject taking the one before; a relative clause gives a fact about the noun it
// describes; a clause opened by a subordinating word stays in the object it belongs
// to; words before the subject end the object.
#pragma once

#include <cstdint>
#include <vector>

#include "natural/word_tagger.h"
#include "words/word_list.h"

// One fact: how many of the cut's words, in turn, are its subject, verb phrase and
// object, the verb phrase's codes, and whether its clause follows from the fact
// before it, joined to that one's clause by "so" ("the bus was full, so anna walked").
struct ClauseFact {
    uint32_t subject_words;
    uint32_t verb_words;
    uint32_t object_words;
    int32_t type;
    int32_t time;
    bool follows;
};

// What a cut gives, and the room it works in, kept from one sentence to the next so
// that cutting allocates only while the sentences grow.
struct ClauseCut {
    std::vector<ClauseFact> facts;  // in the order of their verb groups
    std::vector<Word> words;        // as values, the facts' words one after another
    // Working room.
    std::vector<Token> tokens;
    std::vector<uint32_t> scratch;
};

// Gives the base form of a verb form ("sold" -> "sell") in `base` and true, or false
// when it knows none. Null (the default): no base forms are known.
using BaseFormLookup = bool (*)(const Word* form, Word& base);
extern BaseFormLookup base_form_of;

// The lookup of the table of verb forms (analysis/verb_forms.h), which start-up
// hooks in under --natural: of a form's base forms, the first that the verb lexicon
// lists, else the first; false for a word the table lists as no form. Reads the
// table and the lexicon only, so the cutting thread of a reading may call it.
bool base_form_from_table(const Word* form, Word& base);

// Whether typed statements and the sentences of texts are cut by their grammar:
// --natural with the part-of-speech data loaded whole. Set by start-up.
extern bool cut_by_grammar;

// Cuts `sentence` (after pronouns and person rewriting) into `cut.facts` and
// `cut.words`, emptied first. `name`, the user's name, may be null. A sentence
// without a verb group, or whose verb groups have no subject, gives no fact. A
// comma or semicolon that parts two clauses, or ends words before a subject, is left
// off its word; the joining words and relative words are in no fact. The codes of a
// verb phrase are those of its words in the verb lexicon (the type of the last one
// listed, the time of the first), else those of its main verb's base form, else 0
// and 0. Reads only the sentence, the loaded tags and the verb lexicon.
void cut_clauses(const Word* sentence, const Word* name, ClauseCut& cut);

// The same for a sentence whose tokens are in `cut.tokens` already, tagged by
// tag_sentence or retagged by another model: for comparing taggers.
void cut_tagged_clauses(ClauseCut& cut);
