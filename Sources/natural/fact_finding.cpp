// Fact finding: for each reading, the candidates from the index (the asked
// subject's verb nodes, or the stored verb phrases of the asked verb with the asked
// object), each scored; then the kinds of answer filtered and the whole ranked.
#include "fact_finding.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "memory/fact_search.h"
#include "natural/object_words.h"
#include "natural/phrase_words.h"
#include "natural/stored_verbs.h"

namespace {
// Verb nodes with more objects than this are searched through the index for a
// given object, not walked.
constexpr uint32_t kWalkedObjects = 64;

// Points for what meets: the verb verb for verb, the object word for word or only
// holding the words asked, the kind of answer asked for, the words asked for.
constexpr int kWholeVerb = 8;
constexpr int kObjectEqual = 4;
constexpr int kObjectHolds = 2;
constexpr int kKindMet = 2;
constexpr int kHintMet = 3;

bool is_any_of(const char* text, std::initializer_list<const char*> words) {
    for (const char* word : words) {
        if (std::strcmp(text, word) == 0) return true;
    }
    return false;
}

bool is_number(const char* text) {
    if (text[0] >= '0' && text[0] <= '9') return true;
    return is_any_of(
        text, {"one",      "two",       "three",    "four",    "five",     "six",      "seven",
               "eight",    "nine",      "ten",      "eleven",  "twelve",   "twenty",   "thirty",
               "forty",    "fifty",     "sixty",    "seventy", "eighty",   "ninety",   "hundred",
               "thousand", "million",   "dozen",    "half",    "thirteen", "fourteen", "fifteen",
               "sixteen",  "seventeen", "eighteen", "nineteen"});
}

bool is_place_word(const char* text) {
    return is_any_of(text, {"in",       "at",         "on",    "near",   "under",   "behind",
                            "beside",   "between",    "by",    "inside", "outside", "into",
                            "from",     "to",         "next",  "above",  "below",   "opposite",
                            "around",   "across",     "along", "over",   "home",    "abroad",
                            "upstairs", "downstairs", "here",  "there",  "away",    "with"});
}

bool is_time_word(const char* text) {
    return is_any_of(
        text,
        {"yesterday", "today",    "tomorrow", "tonight",   "morning",    "mornings",  "afternoon",
         "evening",   "evenings", "night",    "noon",      "midnight",   "week",      "weekend",
         "month",     "year",     "monday",   "tuesday",   "wednesday",  "thursday",  "friday",
         "saturday",  "sunday",   "mondays",  "tuesdays",  "wednesdays", "thursdays", "fridays",
         "saturdays", "sundays",  "january",  "february",  "march",      "april",     "may",
         "june",      "july",     "august",   "september", "october",    "november",  "december",
         "spring",    "summer",   "autumn",   "winter",    "o'clock",    "ago",       "last",
         "next",      "before",   "after",    "since",     "until",      "early",     "late",
         "soon",      "now",      "later",    "past",      "christmas",  "easter",    "birthday",
         "lunch",     "dinner",   "breakfast"});
}

bool is_frequency_word(const char* text) {
    return is_any_of(
        text,
        {"every",   "once",      "twice",   "times",    "daily",     "weekly",     "monthly",
         "yearly",  "always",    "never",   "often",    "sometimes", "usually",    "rarely",
         "seldom",  "regularly", "each",    "mondays",  "tuesdays",  "wednesdays", "thursdays",
         "fridays", "saturdays", "sundays", "weekends", "mornings",  "evenings",   "nights"});
}

bool is_quantity_word(const char* text) {
    return is_number(text) || is_any_of(text, {"lot", "lots", "few", "little", "much", "many",
                                               "some", "several", "plenty", "no", "none"});
}

// Whether an object's words are of the kind of answer asked for; kinds that tell
// nothing by words are met by every object.
bool kind_met(Phrase object, AskedKind kind) {
    bool (*of_kind)(const char*) = nullptr;
    switch (kind) {
        case AskedKind::place:
            of_kind = is_place_word;
            break;
        case AskedKind::time:
            of_kind = [](const char* t) { return is_time_word(t) || is_number(t); };
            break;
        case AskedKind::frequency:
            of_kind = is_frequency_word;
            break;
        case AskedKind::quantity:
            of_kind = is_quantity_word;
            break;
        default:
            return true;
    }
    bool met = false;
    for_each_word(object, [&](const char* text) { met = met || of_kind(text); });
    return met;
}

bool kind_filters(AskedKind kind) {
    return kind == AskedKind::place || kind == AskedKind::time || kind == AskedKind::frequency ||
           kind == AskedKind::quantity;
}

// A Word chain holding copies of `words`, for asking the phrase table.
struct WordChain {
    Word values[kReadingWordsMax];
    const Word* first = nullptr;
    explicit WordChain(const ReadingWords& words) {
        for (int i = 0; i < words.count; ++i) std::memcpy(&values[i], words.word[i], sizeof(Word));
        first = link_word_values(values, static_cast<size_t>(words.count));
    }
};

AskedPhrase asked_stored(Phrase phrase) {
    return AskedPhrase{phrase, loose_form(phrase)};
}

// The search for one reading.
struct ReadingSearch {
    const EnglishReading& reading;
    int index;
    std::vector<FoundFact>& out;
    VerbShape verb;
    PhraseUnits object;
    PhraseUnits hint;
    bool has_object = false;  // words of the object are given

    ReadingSearch(const EnglishReading& r, int i, std::vector<FoundFact>& found)
        : reading(r), index(i), out(found) {
        shape_of_words(r.verb.word, r.verb.count, verb);
        units_of_words(r.object.word, r.object.count, object);
        units_of_words(r.hint.word, r.hint.count, hint);
        has_object = r.object.count > 0;
    }

    // Points for a stored object against the given words; -1 when it does not hold them.
    int object_points(Phrase stored) {
        if (!has_object) return 0;
        PhraseUnits units;
        units_of_phrase(stored, units);
        if (units_equal(units, object)) return kObjectEqual;
        return units_contain(units, object) ? kObjectHolds : -1;
    }

    // Points for the words asked for (which bus, how many cats) in the asked part;
    // -1 when they are required and missing.
    int hint_points(Phrase asked_part) {
        if (hint.count == 0) return 0;
        PhraseUnits units;
        units_of_phrase(asked_part, units);
        if (units_contain(units, hint)) return kHintMet;
        return reading.hint_required ? -1 : 0;
    }

    void take(ObjectNode* o, int verb_points, int object_score) {
        FactRef fact = fact_of_object(o);
        Phrase asked_part = reading.asked == AskedPart::subject ? fact.subject->phrase : o->phrase;
        int hint_score = hint_points(asked_part);
        if (hint_score < 0) return;
        bool of_kind = reading.asked == AskedPart::subject || !kind_filters(reading.kind) ||
                       kind_met(o->phrase, reading.kind);
        int kind_score = of_kind && kind_filters(reading.kind) ? kKindMet : 0;
        out.push_back(FoundFact{o, verb_points + object_score + hint_score + kind_score, index,
                                of_kind, hint.count == 0 || hint_score > 0});
    }

    int verb_points(const VerbNode* v) {
        const VerbShape* shape = stored_verb_shape(v->phrase);
        if (shape == nullptr) return -1;
        if (reading.asked == AskedPart::action) return shape_begins_with(*shape, verb) ? 0 : -1;
        switch (compare_shapes(*shape, verb)) {
            case VerbMeeting::whole:
                return kWholeVerb;
            case VerbMeeting::main_verb:
                return 0;
            case VerbMeeting::none:
                break;
        }
        return -1;
    }

    // The subject given: each of its verb nodes that meets the verb, and their
    // objects that meet the object.
    void search_given_subject() {
        WordChain subject_words(reading.subject);
        AskedPhrase subject = ask_phrase(subject_words.first);
        static std::vector<SubjectNode*> subjects;
        subjects.clear();
        find_matching_subjects(subject, subjects);
        if (subjects.empty()) return;
        bool indexed_done = false;  // the index lookups below answer for every subject at once
        for (SubjectNode* s : subjects) {
            for (VerbNode* v = s->verbs; v != nullptr; v = v->next) {
                int points = verb_points(v);
                if (points < 0) continue;
                if (!has_object || objects_under(v) <= kWalkedObjects) {
                    for (ObjectNode* o = v->objects; o != nullptr; o = o->next) {
                        int object_score = object_points(o->phrase);
                        if (object_score >= 0) take(o, points, object_score);
                    }
                } else if (!indexed_done) {
                    search_subject_objects(subject);
                    indexed_done = true;
                }
            }
        }
    }

    // The stored objects to look the given object up by: the one of the same words,
    // when it is stored, or else those that hold its words, from the table of object
    // words, which is brought up to date first. Holding is the second best, and a
    // word's table may be long, so it is looked at only when the first finds nothing.
    void objects_to_look_up(bool holding, std::vector<Phrase>& phrases) {
        phrases.clear();
        if (!holding) {
            WordChain object_words(reading.object);
            AskedPhrase asked = ask_phrase(object_words.first);
            if (asked.loose.id != 0) phrases.push_back(asked.loose);
        } else if (object.count > 0) {
            update_object_words();
            objects_holding(object, phrases);
        }
    }

    // Calls `search` with the objects to look up, those of the same words and then,
    // when that took no fact, those that hold them.
    template <typename Search>
    void search_by_objects(Search search) {
        static std::vector<Phrase> stored;
        size_t before = out.size();
        for (bool holding : {false, true}) {
            if (holding && out.size() > before) break;
            objects_to_look_up(holding, stored);
            search(stored);
        }
    }

    // Takes a fact found through the index when its verb and its object meet.
    void take_when_met(ObjectNode* o) {
        int points = verb_points(fact_of_object(o).verb);
        int object_score = object_points(o->phrase);
        if (points >= 0 && object_score >= 0) take(o, points, object_score);
    }

    // Objects of the asked subject that meet the given words, found through the
    // index, for verb nodes too long to walk.
    void search_subject_objects(const AskedPhrase& subject) {
        static std::vector<ObjectNode*> objects;
        search_by_objects([&](const std::vector<Phrase>& stored) {
            objects.clear();
            for (Phrase loose : stored)
                find_subject_object_facts(subject, asked_stored(loose), objects);
            for (ObjectNode* o : objects) {
                // Objects of a verb node short enough to walk were taken by the walk.
                if (objects_under(fact_of_object(o).verb) > kWalkedObjects) take_when_met(o);
            }
        });
    }

    // The subject asked: the stored verb phrases of the verb, each with the objects
    // that meet the given words.
    void search_asked_subject() {
        if (verb.count == 0) return;
        static std::vector<Phrase> verb_phrases;
        verb_phrases.clear();
        stored_verbs_ending_in(verb.slot[verb.count - 1], verb_phrases);
        if (verb_phrases.empty()) return;
        static std::vector<ObjectNode*> objects;
        search_by_objects([&](const std::vector<Phrase>& stored) {
            for (Phrase verb_phrase : verb_phrases) {
                objects.clear();
                for (Phrase loose : stored) {
                    find_verb_object_facts(asked_stored(verb_phrase), asked_stored(loose), objects);
                }
                for (ObjectNode* o : objects) take_when_met(o);
            }
        });
    }
};
}  // namespace

bool reading_may_be_meant(const EnglishReading& reading) {
    if (reading.asked == AskedPart::subject) return true;
    WordChain subject_words(reading.subject);
    static std::vector<SubjectNode*> subjects;
    subjects.clear();
    find_matching_subjects(ask_phrase(subject_words.first), subjects);
    return !subjects.empty();
}

void find_english_answers(const std::vector<EnglishReading>& readings,
                          std::vector<FoundFact>& out) {
    out.clear();
    if (readings.empty()) return;
    update_stored_verbs();
    for (size_t i = 0; i < readings.size(); ++i) {
        if (readings[i].fallback && !out.empty()) continue;
        ReadingSearch search(readings[i], static_cast<int>(i), out);
        if (readings[i].asked == AskedPart::subject) {
            search.search_asked_subject();
        } else {
            search.search_given_subject();
        }
    }
    if (out.empty()) return;
    // Each fact once, with its best score.
    std::sort(out.begin(), out.end(), [](const FoundFact& a, const FoundFact& b) {
        if (a.object != b.object) return a.object < b.object;
        if (a.score != b.score) return a.score > b.score;
        return a.reading < b.reading;
    });
    out.erase(
        std::unique(out.begin(), out.end(),
                    [](const FoundFact& a, const FoundFact& b) { return a.object == b.object; }),
        out.end());
    // A question that names the kind of answer wants facts of that kind when any is
    // found, and those that hold the words it asks for when any does.
    auto keep_only_when_any = [&out](bool FoundFact::*met) {
        if (std::any_of(out.begin(), out.end(), [met](const FoundFact& f) { return f.*met; })) {
            out.erase(std::remove_if(out.begin(), out.end(),
                                     [met](const FoundFact& f) { return !(f.*met); }),
                      out.end());
        }
    };
    keep_only_when_any(&FoundFact::of_kind);
    keep_only_when_any(&FoundFact::has_hint);
    std::sort(out.begin(), out.end(), [](const FoundFact& a, const FoundFact& b) {
        if (a.score != b.score) return a.score > b.score;
        return fact_comes_before(a.object, b.object);
    });
}
