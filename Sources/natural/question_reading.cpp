// Question reading: the question word and the words that name the asked part, then
// the rest put back into a statement's order (the auxiliary after the subject, or
// dropped when it is do-support) and cut as statements are cut, so that a reading
// is cut as the fact it asks about was when it was stored.
#include "question_reading.h"

#include <cstring>
#include <deque>
#include <initializer_list>

#include "analysis/person_rewrite.h"
#include "analysis/verb_forms.h"
#include "analysis/verb_lexicon.h"
#include "natural/auxiliaries.h"
#include "natural/clause_cut.h"
#include "natural/word_tagger.h"

namespace {
bool is_word(const Word* word, const char* text) {
    return std::strcmp(word->text, text) == 0;
}

bool is_lexicon_verb(const Word* word) {
    return verb_index(word) != 0;
}

bool is_auxiliary_word(const Word* word) {
    return auxiliary_of(word->text) != Auxiliary::none;
}

enum class QuestionWord { none, who, what, which, where, when, why, how };

QuestionWord question_word_of(const char* text) {
    struct Entry {
        const char* text;
        QuestionWord word;
    };
    static const Entry kWords[] = {
        {"who", QuestionWord::who},     {"whom", QuestionWord::who},
        {"what", QuestionWord::what},   {"which", QuestionWord::which},
        {"where", QuestionWord::where}, {"when", QuestionWord::when},
        {"why", QuestionWord::why},     {"how", QuestionWord::how},
        {"Who", QuestionWord::who},     {"Whom", QuestionWord::who},
        {"What", QuestionWord::what},   {"Which", QuestionWord::which},
        {"Where", QuestionWord::where}, {"When", QuestionWord::when},
        {"Why", QuestionWord::why},     {"How", QuestionWord::how},
    };
    for (const Entry& entry : kWords) {
        if (std::strcmp(text, entry.text) == 0) return entry.word;
    }
    return QuestionWord::none;
}

// "what kind of music": the words that only say that a kind is asked.
bool is_kind_word(const Word* word) {
    for (const char* text : {"kind", "kinds", "sort", "sorts", "type", "types"}) {
        if (is_word(word, text)) return true;
    }
    return false;
}

// Whether words[i] belongs to the words naming the asked part ("colour" in "what
// colour is", "bus" in "which bus does"), not to the rest of the question: it is no
// auxiliary and, where the lexicon takes it for a verb, an auxiliary or verb follows
// ("what colour is", but "what happened to tom").
bool names_asked_part(const Word* const* words, int count, int i) {
    if (is_auxiliary_word(words[i])) return false;
    if (!is_lexicon_verb(words[i])) return true;
    return i + 1 < count && (is_auxiliary_word(words[i + 1]) || is_lexicon_verb(words[i + 1]));
}

// Where the words naming the asked part end, from words[from]: at the first
// auxiliary or verb after the first of them.
int end_of_question_phrase(const Word* const* words, int count, int from) {
    if (from >= count || !names_asked_part(words, count, from)) return from;
    ++from;
    while (from < count && !is_auxiliary_word(words[from]) && !is_lexicon_verb(words[from])) {
        ++from;
    }
    return from;
}

struct Question {
    QuestionWord word = QuestionWord::none;
    AskedKind kind = AskedKind::thing;
    ReadingWords phrase;  // the words after the question word that name the asked part
    ReadingWords hint;
    bool hint_required = false;
};

// Reads the question word's phrase from words[*at] on, moving *at past it.
void read_question_phrase(const Word* const* words, int count, int* at, Question& question) {
    int i = *at;
    if (question.word == QuestionWord::how && i < count) {
        if (is_word(words[i], "many") || is_word(words[i], "much")) {
            question.kind = AskedKind::quantity;
            question.phrase.add(words[i++]);
            int end = i < count && !is_auxiliary_word(words[i]) && !is_lexicon_verb(words[i])
                          ? end_of_question_phrase(words, count, i)
                          : i;
            for (; i < end; ++i) {
                question.phrase.add(words[i]);
                question.hint.add(words[i]);
            }
            question.hint_required = question.hint.count > 0;
        } else if (is_word(words[i], "often")) {
            question.kind = AskedKind::frequency;
            question.phrase.add(words[i++]);
        } else if (names_asked_part(words, count, i)) {
            question.kind = AskedKind::degree;  // how old, how long, how far
            question.phrase.add(words[i]);
            question.hint.add(words[i++]);
        } else {
            question.kind = AskedKind::manner;
        }
    } else if (question.word == QuestionWord::what || question.word == QuestionWord::which) {
        int end = end_of_question_phrase(words, count, i);
        for (; i < end; ++i) {
            question.phrase.add(words[i]);
            if (is_kind_word(words[i]) && i + 1 < end && is_word(words[i + 1], "of")) {
                question.phrase.add(words[++i]);
            } else {
                question.hint.add(words[i]);
            }
        }
        if (question.hint.count == 1 && is_word(question.hint.word[0], "time")) {
            question.kind = AskedKind::time;  // what time does the bus leave
            question.hint.count = 0;
        } else if (question.phrase.count > 0 || question.word == QuestionWord::which) {
            question.kind = AskedKind::choice;
        }
    } else if (question.word == QuestionWord::where) {
        question.kind = AskedKind::place;
    } else if (question.word == QuestionWord::when) {
        question.kind = AskedKind::time;
    }
    *at = i;
}

EnglishReading start_reading(const Question& question, const char* question_word) {
    EnglishReading reading;
    reading.kind = question.kind;
    reading.hint = question.hint;
    reading.hint_required = question.hint_required;
    reading.question_word = question_word;
    reading.question = question.phrase;
    return reading;
}

// Whether a verb is a form of "do", which in "what can owls do ?" stands for any verb.
bool is_do_form(const Word* word) {
    BaseForms bases = base_forms_of(word->text);
    for (int i = 0; i < bases.count; ++i) {
        if (std::strcmp(bases.text[i], "do") == 0) return true;
    }
    for (const char* form : {"do", "does", "did", "doing", "done"}) {
        if (is_word(word, form)) return true;
    }
    return false;
}

// Cuts words in a statement's order as statements are cut: the words before the
// first verb (a verb that may stand in a subject excepted) are the subject, every
// verb after it is in the verb phrase and the other words are the object. When the
// lexicon finds no verb and `verb_at` names a word the table of verb forms knows,
// that word is taken for the verb (after do-support: "the shop open at nine").
bool cut_like_statement(const Word* const* words, int count, int verb_at, EnglishReading& reading) {
    for (int pass = 0; pass < 2; ++pass) {
        reading.subject.count = reading.verb.count = reading.object.count = 0;
        bool found = false;
        for (int i = 0; i < count; ++i) {
            int index = verb_index(words[i]);
            bool verb = pass == 0 ? index != 0 && !(verb_time[index] == kTimeInSubject && !found)
                                  : i == verb_at || (found && index != 0);
            if (verb) {
                reading.verb.add(words[i]);
                found = true;
            } else {
                (found ? reading.object : reading.subject).add(words[i]);
            }
        }
        if (found) return true;
        if (verb_at < 0 || verb_at >= count || !is_known_verb_form(words[verb_at]->text)) break;
    }
    return false;
}

// The words of the readings cut by grammar: copies, which stay until the next
// question is read.
std::deque<Word> grammar_words;

// The word that stands for the subject asked while a question is cut by grammar
// ("who likes jazz" is cut as "it likes jazz"): a pronoun, which the tagger never
// takes for anything else.
constexpr char kAskedSubject[] = "it";

// Cuts words in a statement's order by their grammar, as statements are cut under
// --natural, into the reading: the first fact of the cut. With `subject` not null,
// only a fact whose subject is those `subject_count` words will do. Gives whether
// there was such a fact.
// With `verb_at` not negative, the word there is taken for a base form that opens
// the verb group, as after do-support ("does the tap drip": the tagger reads a noun
// after a noun), when it can be one.
bool cut_like_statement_by_grammar(const Word* const* words, int count, const Word* const* subject,
                                   int subject_count, EnglishReading& reading, int verb_at = -1) {
    static ClauseCut cut;
    static Word values[kReadingWordsMax];
    for (int i = 0; i < count; ++i) std::memcpy(&values[i], words[i], sizeof(Word));
    Word name{};
    set_word_text(&name, user_name);
    const Word* chain = link_word_values(values, static_cast<size_t>(count));
    const Word* user = user_name[0] != '\0' ? &name : nullptr;
    if (verb_at < 0) {
        cut_clauses(chain, user, cut);
    } else {
        tag_sentence(chain, user, cut.tokens);
        bool forced = false;
        for (Token& token : cut.tokens) {
            if (token.word != &values[verb_at] || token.mark) continue;
            bool can_be_verb = is_known_verb_form(values[verb_at].text);
            for (uint8_t k = 0; k < token.known_tags; ++k)
                can_be_verb = can_be_verb || token.tags[k] == kVB || token.tags[k] == kVBP;
            if (!can_be_verb) return false;
            token.tag = kVB;
            forced = true;
        }
        if (!forced) return false;
        cut_tagged_clauses(cut);
    }
    if (cut.facts.empty()) return false;
    const ClauseFact& fact = cut.facts.front();
    if (fact.verb_words == 0) return false;
    if (subject != nullptr) {
        if (static_cast<int>(fact.subject_words) != subject_count) return false;
        for (int i = 0; i < subject_count; ++i) {
            if (std::strcmp(cut.words[static_cast<size_t>(i)].text, subject[i]->text) != 0)
                return false;
        }
    }
    reading.subject.count = reading.verb.count = reading.object.count = 0;
    ReadingWords* parts[] = {&reading.subject, &reading.verb, &reading.object};
    uint32_t counts[] = {fact.subject_words, fact.verb_words, fact.object_words};
    size_t at = 0;
    for (int part = 0; part < 3; ++part) {
        for (uint32_t i = 0; i < counts[part]; ++i, ++at) {
            grammar_words.push_back(cut.words[at]);
            grammar_words.back().next = nullptr;
            parts[part]->add(&grammar_words.back());
        }
    }
    return true;
}

bool same_words(const ReadingWords& a, const ReadingWords& b) {
    if (a.count != b.count) return false;
    for (int i = 0; i < a.count; ++i) {
        if (std::strcmp(a.word[i]->text, b.word[i]->text) != 0) return false;
    }
    return true;
}

// Appends a reading unless one with the same cut is there.
void add_reading(const EnglishReading& reading, std::vector<EnglishReading>& out, size_t first) {
    for (size_t i = first; i < out.size(); ++i) {
        if (out[i].asked == reading.asked && same_words(out[i].subject, reading.subject) &&
            same_words(out[i].verb, reading.verb) && same_words(out[i].object, reading.object)) {
            return;
        }
    }
    out.push_back(reading);
}

// The subject asked: the rest is a verb phrase and its object ("who likes jazz",
// "who is lazy"), the auxiliary, when there is one, a verb of it.
void add_subject_reading(const Question& question, const char* question_word,
                         const Word* const* rest, int count, bool fallback, bool grammar,
                         std::vector<EnglishReading>& out) {
    EnglishReading reading = start_reading(question, question_word);
    reading.asked = AskedPart::subject;
    reading.fallback = fallback;
    if (grammar) {
        // Cut with a pronoun in the subject's place.
        static Word asked_subject{};
        set_word_text(&asked_subject, kAskedSubject);
        const Word* statement[kReadingWordsMax];
        statement[0] = &asked_subject;
        for (int i = 0; i < count; ++i) statement[i + 1] = rest[i];
        const Word* subject[] = {&asked_subject};
        if (!cut_like_statement_by_grammar(statement, count + 1, subject, 1, reading)) return;
        reading.subject.count = 0;
        out.push_back(reading);
        return;
    }
    for (int i = 0; i < count; ++i) {
        bool verb = i == 0 || is_lexicon_verb(rest[i]);
        (verb ? reading.verb : reading.object).add(rest[i]);
    }
    out.push_back(reading);
}

// The subject given, after an auxiliary in front: the auxiliary put back after each
// word that may end the subject, one reading for each cut that comes of it.
void add_inverted_readings(const Question& question, const char* question_word,
                           const Word* auxiliary, const Word* const* rest, int count, bool grammar,
                           std::vector<EnglishReading>& out) {
    bool do_support = auxiliary_of(auxiliary->text) == Auxiliary::do_support;
    size_t first = out.size();
    const Word* statement[kReadingWordsMax];
    // A subject holds no verb but one that may stand in it ("the running man"), and
    // at most one word the lexicon takes for a verb, which ends it when it is a noun
    // there ("is my neighbour a doctor", cut as "my | neighbour is | a doctor").
    int last_end = count;
    for (int i = 0; i < count; ++i) {
        int index = verb_index(rest[i]);
        if (index != 0 && verb_time[index] != kTimeInSubject) {
            last_end = i + 1;
            break;
        }
    }
    // By grammar, the cut decides where the subject ends when the auxiliary is
    // do-support, and with another one, each place it is put back at must give a
    // fact of the words before it.
    // After do-support a cut that finds no verb is tried again with each word after
    // the first taken for the verb, the words before it the subject.
    if (grammar) last_end = do_support ? 1 : count;
    bool forcing = false;
    for (int end = 1; end <= last_end; ++end) {
        int n = 0;
        for (int i = 0; i < end; ++i) statement[n++] = rest[i];
        if (!do_support) statement[n++] = auxiliary;
        for (int i = end; i < count; ++i) statement[n++] = rest[i];
        EnglishReading reading = start_reading(question, question_word);
        bool cut = false;
        if (!grammar) {
            cut = cut_like_statement(statement, n, end, reading);
        } else if (!do_support) {
            cut = cut_like_statement_by_grammar(statement, n, rest, end, reading);
        } else if (!forcing) {
            cut = cut_like_statement_by_grammar(statement, n, nullptr, 0, reading);
            if (!cut && count > 1) {
                forcing = true;  // from here on, each place in turn
                last_end = count - 1;
                end = 0;
                continue;
            }
        } else {
            cut = cut_like_statement_by_grammar(statement, n, rest, end, reading, end);
        }
        if (!cut) continue;
        if (reading.subject.count == 0) continue;
        const Word* last_verb = reading.verb.word[reading.verb.count - 1];
        if (question.word == QuestionWord::none) {
            reading.asked = AskedPart::none;
        } else if (question.word == QuestionWord::what && reading.object.count == 0 &&
                   is_do_form(last_verb) && (reading.verb.count > 1 || do_support)) {
            reading.asked = AskedPart::action;  // what can owls do ? what does tom do ?
            --reading.verb.count;
        } else {
            reading.asked = AskedPart::object;
        }
        add_reading(reading, out, first);
    }
}

// A statement's order with a question mark: subject, verbs, object, all given.
void add_declarative_reading(const Question& question, const char* question_word,
                             const Word* const* words, int count, bool grammar,
                             std::vector<EnglishReading>& out) {
    EnglishReading reading = start_reading(question, question_word);
    bool cut = grammar ? cut_like_statement_by_grammar(words, count, nullptr, 0, reading)
                       : cut_like_statement(words, count, -1, reading);
    if (cut && reading.subject.count > 0) out.push_back(reading);
}

// Appends the readings of the words after the question word and its phrase, each
// cut by grammar or with the verb lexicon alone.
void add_readings(const Question& question, const char* question_word, const Word* const* rest,
                  int rest_count, bool grammar, std::vector<EnglishReading>& out) {
    if (is_auxiliary_word(rest[0])) {
        add_inverted_readings(question, question_word, rest[0], rest + 1, rest_count - 1, grammar,
                              out);
        // "who does the dishes": do-support before a subject and a verb is none.
        bool do_support = auxiliary_of(rest[0]->text) == Auxiliary::do_support;
        bool verb_follows = false;
        for (int i = 1; i < rest_count; ++i)
            verb_follows = verb_follows || is_lexicon_verb(rest[i]);
        if (question.word != QuestionWord::none && !(do_support && verb_follows)) {
            add_subject_reading(question, question_word, rest, rest_count, true, grammar, out);
        } else if (question.word != QuestionWord::none && rest_count > 1 &&
                   is_lexicon_verb(rest[1])) {
            // "who did take my pen": the subject asked, do-support before its verb.
            add_subject_reading(question, question_word, rest + 1, rest_count - 1, false, grammar,
                                out);
        }
    } else if (question.word != QuestionWord::none) {
        if (is_lexicon_verb(rest[0]) || is_known_verb_form(rest[0]->text)) {
            add_subject_reading(question, question_word, rest, rest_count, false, grammar, out);
        }
    } else {
        add_declarative_reading(question, question_word, rest, rest_count, grammar, out);
    }
}
}  // namespace

void read_english_question(const char* question_word, const Word* words,
                           std::vector<EnglishReading>& out) {
    const Word* list[kReadingWordsMax];
    int count = 0;
    for (const Word* w = words; w != nullptr; w = w->next) {
        if (count == kReadingWordsMax - 1) return;  // room for an auxiliary put back
        list[count++] = w;
    }
    Question question;
    int at = 0;
    if (question_word != nullptr) {
        question.word = question_word_of(question_word);
    } else if (count > 0 && question_word_of(list[0]->text) != QuestionWord::none) {
        // "when" is no question word that recall takes off
        question_word = list[0]->text;
        question.word = question_word_of(list[at++]->text);
    }
    if (question.word == QuestionWord::why) return;
    read_question_phrase(list, count, &at, question);
    if (at >= count) return;
    const Word* const* rest = list + at;
    int rest_count = count - at;
    grammar_words.clear();
    if (!cut_by_grammar) {
        add_readings(question, question_word, rest, rest_count, false, out);
        return;
    }
    // Cut as the statements were: by grammar first. The cuts of the verb lexicon,
    // which facts learnt without --natural were cut by, come only when those find
    // nothing.
    add_readings(question, question_word, rest, rest_count, true, out);
    size_t lexicon_first = out.size();
    add_readings(question, question_word, rest, rest_count, false, out);
    for (size_t i = lexicon_first; i < out.size(); ++i) out[i].fallback = true;
}
