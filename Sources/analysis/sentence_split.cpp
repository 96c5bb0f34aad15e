// Sentence splitting for statements and questions.
#include "sentence_split.h"

#include "analysis/verb_lexicon.h"

// Sorts a sentence's words into subject, verb phrase and object by asking the lexicon about one
// word at a time. A statement is cut by relinking its own Words, a question by copying their
// texts, so only the statement uses up its sentence. The cutting functions fill a caller's
// StatementParts; the two outer ones then overwrite these shared lists without releasing what they
// held.
WordList subject_words = nullptr;
WordList verb_words = nullptr;
WordList object_words = nullptr;

namespace {
// Whether the list has at least `count` Words; reads no further.
bool has_words(const Word* list, int count) {
    for (; list != nullptr && count > 0; list = list->next) --count;
    return count == 0;
}
}  // namespace

bool is_statement_shape(const Word* sentence) {
    return has_words(sentence, 3) && verb_index(sentence) == 0;
}

int cut_statement(Word* sentence, StatementParts& parts, int32_t& type, int32_t& time) {
    // The first word, no verb, opens the subject; the lexicon is asked about the rest.
    parts.subject = sentence;
    Word* word = sentence->next;
    sentence->next = nullptr;
    Word** subject_end = &sentence->next;
    Word** verb_end = &parts.verb;
    Word** object_end = &parts.object;
    bool found = false;
    while (word != nullptr) {
        Word* next = word->next;
        word->next = nullptr;
        int i = verb_index(word);
        // A verb of time 4 counts as a plain word until another verb opens the phrase: if b has
        // time 4 and c another time, "a b c d" gives subject a b, verb c, object d.
        bool is_verb = i != 0 && !(verb_time[i] == kTimeInSubject && !found);
        // A reference, so that moving `end` on below moves the tail of the chosen list itself.
        Word**& end = is_verb ? verb_end : found ? object_end : subject_end;
        if (is_verb) {
            type = verb_type[i];
            if (!found) time = verb_time[i];
            found = true;
        }
        *end = word;
        end = &word->next;
        word = next;
    }
    return found ? 1 : 0;
}

int take_statement_split(WordList& sentence, int32_t& type, int32_t& time) {
    if (!is_statement_shape(sentence)) return 0;
    StatementParts parts;
    int found = cut_statement(take_words(sentence), parts, type, time);
    subject_words = parts.subject;
    verb_words = parts.verb;
    object_words = parts.object;
    return found;
}

int cut_question(const Word* sentence, StatementParts& parts) {
    if (!has_words(sentence, 2)) return 0;
    bool found = false;
    for (const Word* word = sentence; word != nullptr; word = word->next) {
        if (verb_index(word) != 0) {
            append_word(parts.verb, word->text);
            found = true;
        } else {
            // A question that opens with a verb leaves the subject empty.
            append_word(found ? parts.object : parts.subject, word->text);
        }
    }
    return 1;
}

int split_question(const Word* sentence) {
    StatementParts parts;
    if (cut_question(sentence, parts) != 1) return 0;
    subject_words = parts.subject;
    verb_words = parts.verb;
    object_words = parts.object;
    return 1;
}

void free_split_lists() {
    free_words(subject_words);
    free_words(verb_words);
    free_words(object_words);
}
