// Clause cutting. The sentence is tagged, its verb groups are found from left to
// right, and the words between two verb groups are read for what joins them: a
// joining word or mark before a subject (a new clause), a relative word after a noun
// (a clause about that noun), or nothing (the later group belongs to the earlier
// one's object: "i think it will rain", "when it rains").
#include "natural/clause_cut.h"

#include <cstring>

#include "analysis/verb_forms.h"
#include "analysis/verb_lexicon.h"

BaseFormLookup base_form_of = nullptr;
bool cut_by_grammar = false;

bool base_form_from_table(const Word* form, Word& base) {
    BaseForms bases = base_forms_of(form->text);
    if (bases.count == 1 && std::strcmp(bases.text[0], form->text) == 0) return false;
    int chosen = 0;
    for (int i = 0; i < bases.count; ++i) {
        Word candidate{};
        set_word_text(&candidate, bases.text[i]);
        if (verb_index(&candidate) != 0) {
            chosen = i;
            break;
        }
    }
    set_word_text(&base, bases.text[chosen]);
    return true;
}

namespace {

constexpr uint32_t kNone = UINT32_MAX;

// What a verb word does in a group.
enum VerbKind : uint8_t { kNoVerb, kModal, kBe, kHave, kDo, kGet, kMain };

// A verb group: its tokens [start, end), those of them in the verb phrase, and the
// adverbs inside it, which go to the object.
struct Group {
    uint32_t start = 0;
    uint32_t end = 0;
    uint32_t main = kNone;  // the main verb's token
    std::vector<uint32_t> verb;
    std::vector<uint32_t> adverbs;
};

// A clause being put together: token indices of its parts.
struct Clause {
    bool fact = false;         // gives a fact
    bool subordinate = false;  // opened by "when", "because", ...: part of another clause
    std::vector<uint32_t> subject;
    std::vector<uint32_t> object;
    std::vector<uint32_t> ending;  // words before the subject, and a leading subordinate
                                   // clause: they end the object
    int group = -1;
    bool follows = false;  // joined to the clause before by "so"
};

struct Work {
    std::vector<Token>* tokens = nullptr;
    std::vector<int> verbs;                 // the verb lexicon's position of each token, 0 for none
    std::vector<uint8_t> classes;           // the WordClass of each token
    std::vector<uint8_t> finite_after;      // see find_finite_verbs_after
    std::vector<uint32_t> relative_ending;  // room of cut_tagged_clauses
    std::vector<uint32_t> ending;
    size_t shared_left = 0;  // see take_shared
    std::vector<Group> groups;
    size_t group_count = 0;
    std::vector<Clause> clauses;
    size_t clause_count = 0;
};

thread_local Work work;

// The closed-class words the cut asks about, found once per token.
enum WordClass : uint8_t {
    kPlain,
    kNot,
    kNever,
    kNt,
    kWho,
    kWhich,
    kThat,
    kWhom,
    kAnd,
    kBut,
    kOr,
    kNor,
    kYet,
    kSo,
    kSemicolon,
    kGetWord,
    kHaveWord,
    kBeWord,
    kBeen,
    kAllBoth,
    kParticleWord,
    kSubordinator,
    kTimeWord,
    kStandalone,
    kMotion,
    kCliticBe,
    kCliticHave,
    kCliticModal,
    kHyphen,
    kReporting
};

struct ClassedWord {
    const char* text;
    WordClass word_class;
};
constexpr ClassedWord kClassedWords[] = {
    {"not", kNot},
    {"never", kNever},
    {"n't", kNt},
    {"who", kWho},
    {"which", kWhich},
    {"that", kThat},
    {"whom", kWhom},
    {"and", kAnd},
    {"but", kBut},
    {"or", kOr},
    {"nor", kNor},
    {"yet", kYet},
    {"so", kSo},
    {";", kSemicolon},
    {"get", kGetWord},
    {"gets", kGetWord},
    {"got", kGetWord},
    {"gotten", kGetWord},
    {"getting", kGetWord},
    {"have", kHaveWord},
    {"be", kBeWord},
    {"been", kBeen},
    {"all", kAllBoth},
    {"both", kAllBoth},
    {"up", kParticleWord},
    {"down", kParticleWord},
    {"out", kParticleWord},
    {"off", kParticleWord},
    {"away", kParticleWord},
    {"back", kParticleWord},
    {"because", kSubordinator},
    {"when", kSubordinator},
    {"if", kSubordinator},
    {"while", kSubordinator},
    {"until", kSubordinator},
    {"before", kSubordinator},
    {"after", kSubordinator},
    {"although", kSubordinator},
    {"though", kSubordinator},
    {"since", kSubordinator},
    {"unless", kSubordinator},
    {"whether", kSubordinator},
    {"whenever", kSubordinator},
    {"once", kSubordinator},
    {"as", kSubordinator},
    {"than", kSubordinator},
    {"yesterday", kTimeWord},
    {"today", kTimeWord},
    {"tomorrow", kTimeWord},
    {"tonight", kTimeWord},
    {"now", kTimeWord},
    {"then", kTimeWord},
    {"later", kTimeWord},
    {"ago", kTimeWord},
    {"morning", kTimeWord},
    {"afternoon", kTimeWord},
    {"evening", kTimeWord},
    {"night", kTimeWord},
    {"day", kTimeWord},
    {"week", kTimeWord},
    {"weekend", kTimeWord},
    {"month", kTimeWord},
    {"year", kTimeWord},
    {"summer", kTimeWord},
    {"winter", kTimeWord},
    {"spring", kTimeWord},
    {"autumn", kTimeWord},
    {"time", kTimeWord},
    {"monday", kTimeWord},
    {"tuesday", kTimeWord},
    {"wednesday", kTimeWord},
    {"thursday", kTimeWord},
    {"friday", kTimeWord},
    {"saturday", kTimeWord},
    {"sunday", kTimeWord},
    {"hour", kTimeWord},
    {"moment", kTimeWord},
    {"years", kTimeWord},
    {"months", kTimeWord},
    {"weeks", kTimeWord},
    {"days", kTimeWord},
    {"this", kStandalone},
    {"these", kStandalone},
    {"those", kStandalone},
    {"some", kStandalone},
    {"many", kStandalone},
    {"several", kStandalone},
    {"most", kStandalone},
    {"each", kStandalone},
    {"few", kStandalone},
    {"none", kStandalone},
    {"neither", kStandalone},
    {"either", kStandalone},
    {"'s", kCliticBe},
    {"'re", kCliticBe},
    {"'m", kCliticBe},
    {"'ve", kCliticHave},
    {"'ll", kCliticModal},
    {"'d", kCliticModal},
    {"-", kHyphen},
    {"say", kReporting},
    {"says", kReporting},
    {"said", kReporting},
    {"tell", kReporting},
    {"tells", kReporting},
    {"told", kReporting},
    {"add", kReporting},
    {"adds", kReporting},
    {"added", kReporting},
    {"argue", kReporting},
    {"argues", kReporting},
    {"argued", kReporting},
    {"report", kReporting},
    {"reports", kReporting},
    {"reported", kReporting},
    {"writes", kReporting},
    {"wrote", kReporting},
    {"notes", kReporting},
    {"noted", kReporting},
    {"explains", kReporting},
    {"explained", kReporting},
    {"states", kReporting},
    {"stated", kReporting},
    {"announces", kReporting},
    {"announced", kReporting},
    {"claims", kReporting},
    {"claimed", kReporting},
    {"insists", kReporting},
    {"insisted", kReporting},
    {"warns", kReporting},
    {"warned", kReporting},
    {"predicts", kReporting},
    {"predicted", kReporting},
    {"go", kMotion},
    {"goes", kMotion},
    {"went", kMotion},
    {"gone", kMotion},
    {"come", kMotion},
    {"comes", kMotion},
    {"came", kMotion},
    {"return", kMotion},
    {"returns", kMotion},
    {"returned", kMotion},
    {"walk", kMotion},
    {"walks", kMotion},
    {"walked", kMotion},
    {"drive", kMotion},
    {"drives", kMotion},
    {"drove", kMotion},
    {"fly", kMotion},
    {"flies", kMotion},
    {"flew", kMotion},
    {"travel", kMotion},
    {"travels", kMotion},
    {"travelled", kMotion},
    {"traveled", kMotion},
    {"move", kMotion},
    {"moves", kMotion},
    {"moved", kMotion},
    {"run", kMotion},
    {"runs", kMotion},
    {"ran", kMotion},
    {"cycle", kMotion},
    {"cycles", kMotion},
    {"cycled", kMotion},
};

// The classed words by the hash of their text, in a table of a power-of-two size.
struct ClassTable {
    static constexpr size_t kSize = 512;
    uint32_t hash[kSize] = {};
    uint8_t entry[kSize] = {};  // index + 1 in kClassedWords; 0 is a free slot
    ClassTable() {
        for (size_t k = 0; k < sizeof kClassedWords / sizeof kClassedWords[0]; ++k) {
            uint32_t h = hash_word_text(kClassedWords[k].text);
            size_t i = h & (kSize - 1);
            while (entry[i] != 0) i = (i + 1) & (kSize - 1);
            hash[i] = h;
            entry[i] = static_cast<uint8_t>(k + 1);
        }
    }
};

WordClass class_of(const Token& t) {
    static const ClassTable table;
    for (size_t i = t.hash & (ClassTable::kSize - 1); table.entry[i] != 0;
         i = (i + 1) & (ClassTable::kSize - 1)) {
        if (table.hash[i] != t.hash) continue;
        const ClassedWord& word = kClassedWords[table.entry[i] - 1];
        if (token_is(t, word.text)) return word.word_class;
    }
    return kPlain;
}

const Token& token(uint32_t i) {
    return (*work.tokens)[i];
}
uint32_t token_count() {
    return static_cast<uint32_t>(work.tokens->size());
}
PartOfSpeech tag(uint32_t i) {
    return i < token_count() ? token(i).tag : kTagCount;
}
WordClass word_class(uint32_t i) {
    return i < token_count() ? static_cast<WordClass>(work.classes[i]) : kPlain;
}
bool has_tag(uint32_t i, PartOfSpeech wanted) {
    const Token& t = token(i);
    for (uint8_t k = 0; k < t.known_tags; ++k) {
        if (t.tags[k] == wanted) return true;
    }
    return false;
}

bool is_verb_tag(PartOfSpeech t) {
    return t == kVB || t == kVBP || t == kVBZ || t == kVBD || t == kVBN || t == kVBG || t == kMD;
}
bool is_noun_tag(PartOfSpeech t) {
    return t == kNN || t == kNNS || t == kNNP || t == kNNPS;
}
bool is_negation(uint32_t i) {
    WordClass c = word_class(i);
    return c == kNot || c == kNever || c == kNt;
}
bool is_adverb(uint32_t i) {
    PartOfSpeech t = tag(i);
    return (t == kRB || t == kRBR || t == kRBS) && !is_negation(i);
}
bool is_mark(uint32_t i) {
    PartOfSpeech t = tag(i);
    return t == kComma || t == kColon || t == kPeriod || t == kQuote;
}
bool is_relative_word(uint32_t i) {
    WordClass c = word_class(i);
    return c == kWho || c == kWhich || c == kThat || c == kWhom;
}
bool is_joining_word(uint32_t i) {
    WordClass c = word_class(i);
    if (tag(i) == kCC) return c == kAnd || c == kBut || c == kOr || c == kNor || c == kYet;
    return c == kSo;
}
bool is_joiner(uint32_t i) {
    return is_joining_word(i) || tag(i) == kComma || word_class(i) == kSemicolon;
}
bool is_subordinator(uint32_t i) {
    return word_class(i) == kSubordinator;
}
// Words that name a time, which with a comma open a sentence ("last year, ...").
bool is_time_word(uint32_t i) {
    return word_class(i) == kTimeWord;
}

// The verb lexicon's kind of a token's word.
VerbKind kind_of(uint32_t i) {
    switch (word_class(i)) {
        case kGetWord:
            return kGet;
        case kCliticBe:
            return kBe;
        case kCliticHave:
            return kHave;
        case kCliticModal:
            return kModal;
        default:
            break;
    }
    if (tag(i) == kMD) return kModal;
    int v = work.verbs[i];
    if (v == 0) return kMain;
    switch (verb_type[v]) {
        case 1:
            return kBe;
        case 2:
            return kHave;
        case 3:
            return kDo;
        case 4:
            return kModal;
        default:
            return kMain;
    }
}

// A word standing where a noun phrase's words stand: determiners, possessives,
// adjectives, numbers, nouns, pronouns, and participles before a noun.
bool in_noun_phrase(uint32_t i) {
    // "GM - Jaguar", "tax - exempt": a hyphen written apart joins a phrase's words
    if (word_class(i) == kHyphen) return i > 0 && i + 1 < token_count();
    switch (tag(i)) {
        case kNN:
        case kNNS:
        case kNNP:
        case kNNPS:
        case kPRP:
        case kPRPS:
        case kPOS:
        case kQuote:
        case kJJ:
        case kJJR:
        case kJJS:
        case kCD:
        case kDT:
        case kPDT:
        case kEX:
        case kFW:
            return true;
        case kVBN:
        case kVBG:
            return i + 1 < token_count() && is_noun_tag(tag(i + 1));
        case kVB:
        case kVBP:
            // "the train to work": a noun that the tagger read as a verb after "to"
            return i > 0 && tag(i - 1) == kTO && has_tag(i, kNN);
        default:
            return false;
    }
}
bool is_determiner(uint32_t i) {
    return tag(i) == kDT || tag(i) == kPDT ||
           (tag(i) == kPRPS && !std::strchr(token(i).word->text, '\''));
}
// A determiner that can stand for a whole noun phrase: "this releases", "both agree".
bool is_standalone(uint32_t i) {
    WordClass c = word_class(i);
    return c == kStandalone || c == kThat || c == kAllBoth;
}
bool is_possessive_word(uint32_t i) {
    return tag(i) == kPRPS && std::strchr(token(i).word->text, '\'') != nullptr;
}

// A subordinating word that is never a preposition, or the "so" of "so that".
bool opens_inner_clause(uint32_t i) {
    static const char* const kWords[] = {"when",   "if",     "because", "while",   "although",
                                         "though", "unless", "whether", "whenever"};
    if (word_class(i) == kSo) return word_class(i + 1) == kThat;
    if (!is_subordinator(i)) return false;
    for (const char* word : kWords) {
        if (token_is(token(i), word)) return true;
    }
    return false;
}

bool is_determiner(uint32_t i);
// A determiner, or an adverb or adjective after one ("the far left").
bool is_determiner_like(uint32_t i) {
    if (is_determiner(i)) return true;
    return i > 0 && (tag(i) == kRB || tag(i) == kJJ) && is_determiner(i - 1);
}

// The first token of the noun phrase that ends at hi - 1, within [lo, hi); hi when
// none ends there. A phrase holds one chunk ("the old dog", "anna's son's friend"),
// after which a preposition and another chunk ("the window in the bathroom") or
// "and" and another chunk ("tom and lisa") may stand before it.
uint32_t chunk_start(uint32_t lo, uint32_t hi) {
    // A phrase ends in a noun, also one read as another word that can be a noun
    // ("the far left had").
    if (hi <= lo) return hi;
    if (!in_noun_phrase(hi - 1) &&
        !(hi - 1 > lo && (is_verb_tag(tag(hi - 1)) || tag(hi - 1) == kJJ) && has_tag(hi - 1, kNN) &&
          is_determiner_like(hi - 2))) {
        return hi;
    }
    uint32_t s = hi - 1;
    if (tag(s) == kPRP || tag(s) == kEX) return s;
    while (s > lo) {
        uint32_t before = s - 1;
        bool degree =
            (tag(before) == kRB || tag(before) == kRBR) && tag(s) == kJJ && !is_negation(before);
        if ((!in_noun_phrase(before) && !degree) || tag(before) == kPRP || tag(before) == kEX)
            break;
        if ((tag(s) == kNNP || tag(s) == kNNPS) && tag(before) == kCD)
            break;  // "in 1717 Lady Mary"
        if (is_determiner(s) && !(tag(before) == kPDT || word_class(before) == kAllBoth)) break;
        if (is_possessive_word(s) && !is_determiner(before) && !is_possessive_word(before) &&
            tag(before) != kJJ) {
            break;
        }
        if ((tag(s) == kNNP || tag(s) == kNNPS) && (tag(before) == kNN || tag(before) == kNNS))
            break;
        s = before;
    }
    return s;
}
uint32_t phrase_start(uint32_t lo, uint32_t hi) {
    uint32_t s = chunk_start(lo, hi);
    if (s == hi) return hi;
    while (s >= lo + 2) {
        uint32_t link = s - 1;
        bool preposition = tag(link) == kIN || tag(link) == kTO;
        bool conjunction = word_class(link) == kAnd || word_class(link) == kOr;
        if (!preposition && !conjunction) break;
        if (preposition && opens_inner_clause(link)) break;
        uint32_t earlier = chunk_start(lo, link);
        if (earlier == link || tag(earlier) == kPRP) {
            if (!(conjunction && earlier != link)) break;
        }
        s = earlier;
    }
    return s;
}

// A base form where a verb's base form stands: tagged so, or a noun, preposition or
// adjective that can be one ("like", "dance").
bool base_verb(uint32_t i) {
    PartOfSpeech t = tag(i);
    if (t == kVB || t == kVBP) return true;
    return (t == kNN || t == kIN || t == kJJ) && (has_tag(i, kVB) || has_tag(i, kVBP));
}

// An infinitive's verb after "to" that follows the verb `main`. After a verb of
// going "to" is mostly a preposition ("go to school", "went to bed"), so there the
// verb lexicon must list the word as a base form ("went to see").
bool infinitive_verb(uint32_t i, uint32_t main) {
    if (!base_verb(i)) return false;
    bool listed = work.verbs[i] != 0 && verb_time[work.verbs[i]] == 0;
    bool going = main != kNone && word_class(main) == kMotion &&
                 !(main > 0 && tag(main) == kVBG && kind_of(main - 1) == kBe);
    // ... and mostly a verb: "went to see", but "go to work", "went to sleep"
    bool mostly_verb = token(i).known_tags > 0 && is_verb_tag(token(i).tags[0]);
    return going ? listed && mostly_verb : true;
}

// Whether the verb lexicon lists the token as a past tense.
bool listed_past(uint32_t i) {
    return work.verbs[i] != 0 && verb_time[work.verbs[i]] == 1;
}

// Notes for each token whether a finite verb comes after it before the next comma or
// semicolon, from the last token to the first, so that asking costs nothing however
// long the sentence.
void find_finite_verbs_after() {
    uint32_t n = token_count();
    work.finite_after.assign(n, 0);
    bool seen = false;
    for (uint32_t j = n; j-- > 0;) {
        work.finite_after[j] = seen;
        PartOfSpeech t = tag(j);
        if (t == kComma || word_class(j) == kSemicolon) seen = false;
        if (t == kVBZ || t == kVBP || t == kVBD || t == kMD) seen = true;
    }
}

// Whether a finite verb comes after token i before the next comma or semicolon: then
// a participle at i describes the noun before it ("legislation sponsored by ...
// provides").
bool finite_verb_follows(uint32_t i) {
    return work.finite_after[i] != 0;
}

// Whether the data gives the word an adjective's tag before a past tense's: then a
// noun after it is what it describes ("and related equipment", not "and made
// breakfast").
bool adjective_before_past(uint32_t i) {
    const Token& t = token(i);
    for (uint8_t k = 0; k < t.known_tags; ++k) {
        if (t.tags[k] == kVBD) return false;
        if (t.tags[k] == kJJ) return true;
    }
    return false;
}

// Whether verb token i can open a verb group where it stands.
bool opens_group(uint32_t i) {
    PartOfSpeech t = tag(i);
    if (!is_verb_tag(t) || t == kVBG) return false;
    uint32_t before = i == 0 ? kNone : i - 1;
    while (before != kNone && tag(before) == kQuote) before = before == 0 ? kNone : before - 1;
    if (before != kNone && word_class(before) == kHyphen) return false;  // "flat - footed"
    bool after_modifier =
        before != kNone &&
        ((is_determiner(before) && !is_standalone(before)) || is_possessive_word(before) ||
         tag(before) == kPOS || tag(before) == kJJ ||
         (before > 0 && tag(before) == kRB && is_determiner(before - 1) &&
          !is_standalone(before - 1)));  // "the very ease"
    switch (t) {
        case kMD:
        case kVBZ:
        case kVBP:
        case kVBD:
            // after a determiner only an auxiliary or modal opens a group: "the cook is"
            return !after_modifier || (work.verbs[i] != 0 && verb_type[work.verbs[i]] >= 1 &&
                                       verb_type[work.verbs[i]] <= 4);
        case kVB:
            return !after_modifier && !(before != kNone && tag(before) == kTO);
        case kVBN:
            // "my watch stopped", "... and made breakfast": a past read as a participle,
            // right after its subject or a joining word
            if (before != kNone && tag(before) != kPRP && finite_verb_follows(i)) return false;
            // "we finally rendezvoused": an adverb may stand between it and its subject
            while (before != kNone && before > 0 && is_adverb(before) && !work.group_count &&
                   (is_noun_tag(tag(before - 1)) || tag(before - 1) == kPRP)) {
                --before;
            }
            return before != kNone &&
                   (token(i).known_tags == 0 || has_tag(i, kVBD) || listed_past(i)) &&
                   (is_noun_tag(tag(before)) || tag(before) == kPRP ||
                    ((is_joiner(before) || is_adverb(before)) && work.group_count > 0 &&
                     listed_past(i) &&
                     !(adjective_before_past(i) && i + 1 < token_count() &&
                       (tag(i + 1) == kNN || tag(i + 1) == kNNS))));  // "and related equipment"
        default:
            return false;
    }
}

bool is_particle(uint32_t i) {
    if (tag(i) == kRP) return true;
    // These are particles unless a noun phrase follows them: "got up early", "went
    // back home", but "ran down the hill".
    if (word_class(i) != kParticleWord) return false;
    if (tag(i) == kRB || i + 1 >= token_count()) return true;
    PartOfSpeech next = tag(i + 1);
    return !(next == kDT || next == kPRPS || next == kPRP || next == kCD || next == kNNP ||
             is_possessive_word(i + 1));
}

// The verb group opening at token s (a negation or a verb that opens a group).
void read_group(uint32_t s, Group& group) {
    group.start = s;
    group.verb.clear();
    group.adverbs.clear();
    group.main = kNone;
    VerbKind last = kNoVerb;
    uint32_t n = token_count();
    uint32_t i = s;
    while (i < n) {
        if (is_negation(i) && last != kMain && last != kGet) {
            group.verb.push_back(i++);
            continue;
        }
        if (is_adverb(i) && last != kNoVerb && last != kMain) {
            // Adverbs inside the group ("has already eaten") go to the object, when a
            // verb of the group follows them.
            uint32_t j = i;
            while (j < n && (is_adverb(j) || is_negation(j))) ++j;
            bool goes_on =
                j < n && is_verb_tag(tag(j)) && tag(j) != kMD &&
                (last == kModal || last == kDo ? base_verb(j) : tag(j) == kVBN || tag(j) == kVBG);
            if (!goes_on) break;
            for (uint32_t k = i; k < j; ++k) {
                if (is_negation(k))
                    group.verb.push_back(k);
                else
                    group.adverbs.push_back(k);
            }
            i = j;
            continue;
        }
        PartOfSpeech t = tag(i);
        bool takes = false;
        switch (last) {
            case kNoVerb:
                takes = is_verb_tag(t);
                break;
            case kModal:
            case kDo:
                takes = base_verb(i) || (last == kModal &&
                                         (word_class(i) == kHaveWord || word_class(i) == kBeWord));
                break;
            case kBe:
                takes = t == kVBG || t == kVBN || (t == kVBD && has_tag(i, kVBN));
                break;
            case kHave:
            case kGet:
                takes = t == kVBN || ((t == kVBD || t == kVB) && has_tag(i, kVBN)) ||
                        (last == kHave && (word_class(i) == kGetWord || word_class(i) == kBeen));
                break;
            case kMain:
                break;
        }
        if (takes) {
            group.verb.push_back(i);
            VerbKind kind = kind_of(i);
            // An auxiliary's last form is the main verb, unless more verbs follow.
            last = (last == kBe && kind != kBe && kind != kGet) ? kMain : kind;
            if (last == kBe && last != kind) last = kMain;
            group.main = i;
            ++i;
            continue;
        }
        // An infinitive right after a verb ("want to buy", "has to finish").
        if (last != kNoVerb && t == kTO && i + 1 < n && infinitive_verb(i + 1, group.main)) {
            group.verb.push_back(i);
            group.verb.push_back(i + 1);
            group.main = i + 1;
            last = kind_of(i + 1);
            if (last == kModal || last == kDo) last = kMain;
            i += 2;
            continue;
        }
        if (last != kNoVerb && group.main != kNone && is_particle(i) &&
            kind_of(group.main) != kBe && kind_of(group.main) != kHave) {
            group.verb.push_back(i++);
            // Only an infinitive may follow a particle ("need to get up" ends here).
            last = kMain;
            if (!(i + 1 < n && tag(i) == kTO && infinitive_verb(i + 1, group.main))) break;
            continue;
        }
        break;
    }
    group.end = i;
}

void find_groups() {
    work.group_count = 0;
    find_finite_verbs_after();
    uint32_t n = token_count();
    for (uint32_t i = 0; i < n;) {
        bool opens = opens_group(i);
        if (!opens && is_negation(i)) {
            uint32_t j = i + 1;
            opens = j < n && is_verb_tag(tag(j)) && opens_group(j);
        }
        if (!opens) {
            ++i;
            continue;
        }
        if (work.group_count == work.groups.size()) work.groups.emplace_back();
        Group& group = work.groups[work.group_count];
        read_group(i, group);
        if (group.main == kNone) {
            ++i;
            continue;
        }
        ++work.group_count;
        i = group.end;
    }
    if (work.group_count > 0) return;
    // A sentence has a verb: when none was found, the first word after a subject
    // that can be a present or a past was read as a noun ("the RIAA lists it").
    for (uint32_t i = 1; i < n; ++i) {
        Token& t = (*work.tokens)[i];
        if (t.tag != kNNS && t.tag != kNN) continue;
        PartOfSpeech verb = kTagCount;
        for (uint8_t k = 0; k < t.known_tags && verb == kTagCount; ++k) {
            if (t.tags[k] == kVBZ || t.tags[k] == kVBD || t.tags[k] == kVBP) verb = t.tags[k];
        }
        PartOfSpeech before = tag(i - 1);
        bool after_subject = is_noun_tag(before) || before == kPRP || is_standalone(i - 1);
        if (verb == kTagCount || !after_subject) continue;
        t.tag = verb;
        if (work.groups.empty()) work.groups.emplace_back();
        read_group(i, work.groups[0]);
        if (work.groups[0].main != kNone) work.group_count = 1;
        return;
    }
}

Clause& new_clause(int group) {
    if (work.clause_count == work.clauses.size()) work.clauses.emplace_back();
    Clause& clause = work.clauses[work.clause_count++];
    clause.fact = true;
    clause.subordinate = false;
    clause.subject.clear();
    clause.object.clear();
    clause.ending.clear();
    clause.group = group;
    clause.follows = false;
    return clause;
}

void append_range(std::vector<uint32_t>& to, uint32_t lo, uint32_t hi) {
    for (uint32_t i = lo; i < hi; ++i) to.push_back(i);
}

// The longest phrase that a clause takes from another: the subject of the clause
// before, for a clause without one of its own, or the noun that a relative clause
// describes. A longer one, like a pronoun's subject (conversation/sentence.h), would
// be repeated in every clause that takes it.
constexpr size_t kSharedPhraseMax = 100;

// Appends a phrase that a clause takes from another, while the sentence's budget of
// such words lasts (as many as the sentence has words, and a thousand more), so that
// no sentence, however its clauses share, gives more words than a few times its own.
// Gives false, appending nothing, for a phrase too long or past the budget: the
// clause then has no subject, or its object does not end in the described noun.
bool take_shared_range(std::vector<uint32_t>& to, uint32_t lo, uint32_t hi) {
    size_t count = hi > lo ? hi - lo : 0;
    if (count > kSharedPhraseMax || count > work.shared_left) return false;
    work.shared_left -= count;
    append_range(to, lo, hi);
    return true;
}
bool take_shared(std::vector<uint32_t>& to, const std::vector<uint32_t>& from) {
    if (from.size() > kSharedPhraseMax || from.size() > work.shared_left) return false;
    work.shared_left -= from.size();
    to.insert(to.end(), from.begin(), from.end());
    return true;
}

// Where the words before a subject end: after a comma that follows a time, a
// preposition's phrase or an adverb ("last year,", "in the morning,").
uint32_t after_opening_comma(uint32_t lo, uint32_t hi) {
    uint32_t comma = kNone;
    for (uint32_t i = lo; i < hi; ++i) {
        if (tag(i) == kComma) comma = i;
    }
    if (comma == kNone || comma == lo) return lo;
    PartOfSpeech first = tag(lo);
    bool opening =
        first == kIN || first == kRB || first == kWRB || first == kTO || is_subordinator(lo);
    for (uint32_t i = lo; i < comma && !opening; ++i) opening = is_time_word(i);
    return opening ? comma + 1 : lo;
}

// Whether [lo, hi) is one noun phrase with its prepositions and participles:
// "legislation sponsored by Sweeney and signed into law". It opens with a noun
// phrase's word that is no time word, holds no comma, and a pronoun in it stands
// first or after a preposition.
bool whole_noun_phrase(uint32_t lo, uint32_t hi) {
    if (hi <= lo || !in_noun_phrase(lo) || is_time_word(lo)) return false;
    for (uint32_t i = lo; i < hi; ++i) {
        PartOfSpeech t = tag(i);
        if (t == kPRP && i > lo && tag(i - 1) != kIN && tag(i - 1) != kTO) return false;
        bool allowed =
            in_noun_phrase(i) || t == kIN || t == kTO || t == kVBN || t == kVBG || t == kCC;
        if (!allowed || opens_inner_clause(i) || is_relative_word(i)) return false;
    }
    return true;
}

// Reads [lo, hi), the words before a verb group, into the clause: its subject, the
// adverbs right before the group (which open the object) and the words before the
// subject (which end it). Gives whether it found a subject.
bool read_subject(uint32_t lo, uint32_t hi, Clause& clause, std::vector<uint32_t>& adverbs) {
    while (lo < hi && (is_joining_word(lo) || is_mark(lo))) ++lo;
    uint32_t end = hi;
    while (end > lo &&
           (is_adverb(end - 1) || is_mark(end - 1) || token_is(token(end - 1), "though")))
        --end;
    uint32_t from = after_opening_comma(lo, end);
    uint32_t s = whole_noun_phrase(from, end) ? from : phrase_start(from, end);
    if (s == end) return false;
    // "The first, at a severity of 6.0, occurred": a preposition's phrase set off by
    // commas after the subject.
    if (s > from + 2 && (tag(s - 1) == kIN || tag(s - 1) == kTO) && tag(s - 2) == kComma) {
        uint32_t earlier = phrase_start(from, s - 2);
        if (earlier < s - 2) {
            end = s - 2;  // the phrase goes to the object with the adverbs after it
            s = earlier;
        }
    }
    // A phrase set off by commas after the subject names it again: "Arminius, leader
    // of the Cherusci, now had ..."; so does a list of them: "my brother, my sister
    // and anna went".
    for (uint32_t t = s; t >= from + 2 && (tag(t - 1) == kComma || tag(t - 1) == kCC);) {
        uint32_t link = t - 1;
        if (tag(link) == kCC && tag(link - 1) == kComma) --link;
        uint32_t earlier = phrase_start(from, link);
        if (earlier == link) break;
        t = earlier;
        if (earlier == from) s = from;
    }
    for (uint32_t i = lo; i < s; ++i) {
        // a joining word inside them stays ("with the House and Senate leaders"); at
        // their ends the trim of the object drops it
        if (!is_mark(i) && !(i == lo && is_joining_word(i))) clause.ending.push_back(i);
    }
    append_range(clause.subject, s, end);
    for (uint32_t i = end; i < hi; ++i) {
        if (!is_mark(i)) adverbs.push_back(i);
    }
    return true;
}

// Reads the clause that a relative word at `r` opens, up to the verb group at `hi`,
// about the described noun [d, d_end): the noun is its subject when the group follows
// the word ("the man who lives"), else it ends the object after the subject read
// ("the bike which he bought").
void read_relative_clause(uint32_t r, uint32_t hi, uint32_t d, uint32_t d_end, Clause& clause,
                          std::vector<uint32_t>& adverbs) {
    if (r + 1 == hi) {
        take_shared_range(clause.subject, d, d_end);
    } else {
        clause.fact = read_subject(r + 1, hi, clause, adverbs);
        clause.ending.clear();
        take_shared_range(clause.ending, d, d_end);
    }
}

// Whether [lo, hi) is a preposition and its noun phrase, and nothing else.
bool prepositional_only(uint32_t lo, uint32_t hi) {
    uint32_t end = hi;
    while (end > lo && (is_adverb(end - 1) || is_mark(end - 1))) --end;
    uint32_t s = phrase_start(lo, end);
    return s < end && s == lo + 1 && (tag(lo) == kIN || tag(lo) == kTO) && !opens_inner_clause(lo);
}

// Whether [lo, hi) can stand before a verb group as its subject, or is empty.
bool subject_like(uint32_t lo, uint32_t hi) {
    uint32_t end = hi;
    while (end > lo && is_adverb(end - 1)) --end;
    if (end == lo) return true;
    uint32_t s = phrase_start(lo, end);
    if (s == end) return false;
    if (s == lo) return true;
    if (tag(s - 1) == kIN || tag(s - 1) == kTO) return true;  // no subject: the one before
    PartOfSpeech first = tag(lo);
    if (!(first == kIN || first == kRB || first == kTO || is_time_word(lo))) return false;
    for (uint32_t i = lo; i < s; ++i) {
        if (is_verb_tag(tag(i))) return false;
    }
    return true;
}

// A relative word in [lo, hi) after a noun phrase: the word's index, and the phrase's
// start in `described`; kNone for none. The word right at lo (after a verb) is none:
// "said that ...".
uint32_t find_relative(uint32_t lo, uint32_t hi, bool whole_phrase, uint32_t& described,
                       uint32_t& described_end) {
    for (uint32_t r = hi; r-- > lo;) {
        if (!is_relative_word(r) || r == lo) continue;
        uint32_t end = r;
        if (end > lo && tag(end - 1) == kComma) --end;
        // Before its verb group a subject's whole phrase ("many of the fans who ...");
        // in an object its last noun and those joined to it ("on tom and lisa, who").
        uint32_t s = whole_phrase ? phrase_start(lo, end) : chunk_start(lo, end);
        while (!whole_phrase && s >= lo + 2 && tag(s - 1) == kCC &&
               chunk_start(lo, s - 1) < s - 1) {
            s = chunk_start(lo, s - 1);
        }
        if (s == end) continue;
        if (!subject_like(r + 1, hi)) continue;
        described = s;
        described_end = end;
        return r;
    }
    return kNone;
}

// A subordinating word that is as often a preposition: "after this", "since then".
bool opens_as_preposition(uint32_t i) {
    static const char* const kWords[] = {"after", "before", "since", "until", "as", "once"};
    for (const char* word : kWords) {
        if (token_is(token(i), word)) return true;
    }
    return false;
}

// Makes `word` hold the first `length` bytes of `from`'s text.
void set_word_prefix(Word& word, const Word& from, size_t length) {
    char text[kWordMax + 1];
    std::memcpy(text, from.text, length);
    text[length] = '\0';
    set_word_text(&word, text);
}

// The tokens of a fact part, as Words: a word whose mark was split off is written
// whole when its mark is in the part too, else without it.
uint32_t emit(const std::vector<uint32_t>& part, std::vector<Word>& words) {
    uint32_t count = 0;
    for (size_t k = 0; k < part.size(); ++k) {
        const Token& t = token(part[k]);
        if (t.mark) continue;
        bool whole = t.length == std::strlen(t.word->text) ||
                     (k + 1 < part.size() && part[k + 1] == part[k] + 1 &&
                      token(part[k + 1]).mark && token(part[k + 1]).word == t.word);
        Word w = *t.word;
        w.next = nullptr;
        if (!whole) set_word_prefix(w, *t.word, t.length);
        words.push_back(w);
        ++count;
    }
    return count;
}

// Drops marks and joining words at both ends of a part.
void trim(std::vector<uint32_t>& part) {
    size_t lo = 0, hi = part.size();
    while (lo < hi && (is_mark(part[lo]) || is_joining_word(part[lo]))) ++lo;
    while (hi > lo && (is_mark(part[hi - 1]) || is_joining_word(part[hi - 1]))) --hi;
    if (lo > 0 || hi < part.size()) {
        part.erase(part.begin() + static_cast<ptrdiff_t>(hi), part.end());
        part.erase(part.begin(), part.begin() + static_cast<ptrdiff_t>(lo));
    }
}

void verb_codes(const Group& group, int32_t& type, int32_t& time) {
    bool found = false;
    type = 0;
    time = 0;
    for (uint32_t i : group.verb) {
        int v = work.verbs[i];
        if (v == 0) continue;
        type = verb_type[v];
        if (!found) time = verb_time[v];
        found = true;
    }
    if (found || base_form_of == nullptr || group.main == kNone) return;
    const Token& main = token(group.main);
    Word form = *main.word;
    form.next = nullptr;
    if (main.length != std::strlen(form.text)) set_word_prefix(form, *main.word, main.length);
    Word base{};
    if (!base_form_of(&form, base)) return;
    int v = verb_index(&base);
    if (v == 0) return;
    type = verb_type[v];
    time = verb_time[v];
}

}  // namespace

void cut_clauses(const Word* sentence, const Word* name, ClauseCut& cut) {
    tag_sentence(sentence, name, cut.tokens);
    cut_tagged_clauses(cut);
}

void cut_tagged_clauses(ClauseCut& cut) {
    cut.facts.clear();
    cut.words.clear();
    work.tokens = &cut.tokens;
    uint32_t n = token_count();
    work.verbs.assign(n, 0);
    work.classes.resize(n);
    for (uint32_t i = 0; i < n; ++i) {
        const Token& t = token(i);
        work.classes[i] = class_of(t);
        if (t.mark) continue;
        if (t.length == std::strlen(t.word->text)) {
            work.verbs[i] = verb_index(t.word);
        } else {
            Word w{};
            set_word_prefix(w, *t.word, t.length);
            work.verbs[i] = verb_index(&w);
        }
    }
    find_groups();
    work.clause_count = 0;
    work.shared_left = n + 1000;
    if (work.group_count == 0) return;

    std::vector<uint32_t>& adverbs = cut.scratch;
    // The clause whose object grows, a relative clause opened before its noun's own
    // verb group, and a leading subordinate clause waiting for its main clause.
    size_t current = 0;
    bool relative_open = false;
    uint32_t described = 0, described_end = 0;
    std::vector<uint32_t>& relative_ending = work.relative_ending;
    relative_ending.clear();
    bool subordinate_waiting = false;
    size_t subordinate_clause = 0;
    uint32_t previous_end = 0;
    for (size_t k = 0; k < work.group_count; ++k) {
        const Group& group = work.groups[k];
        uint32_t lo = previous_end, hi = group.start;
        adverbs.clear();
        if (k == 0) {
            Clause& clause = new_clause(0);
            uint32_t first = lo;
            while (first < hi && (is_joining_word(first) || is_mark(first))) ++first;
            bool comma = false;
            for (uint32_t i = first; i < hi; ++i) comma = comma || tag(i) == kComma;
            if (first < hi && is_subordinator(first) && !comma) {
                clause.subordinate = true;
                clause.fact = false;
                subordinate_waiting = true;
                subordinate_clause = 0;
                append_range(clause.subject, first, hi);
            } else {
                uint32_t d = 0, d_end = 0;
                uint32_t r = find_relative(first, hi, true, d, d_end);
                if (r != kNone) {
                    relative_open = true;
                    described = d;
                    described_end = d_end;
                    relative_ending.clear();
                    if (d > first + 1 && tag(d - 1) == kComma &&
                        phrase_start(first, d - 1) == first) {
                        // "State Senator Brown, a Republican who ...": the name and the
                        // phrase after it are the subject of the main clause.
                        described = first;
                    } else {
                        for (uint32_t i = first; i < d; ++i) {
                            if (!is_mark(i)) relative_ending.push_back(i);
                        }
                    }
                    read_relative_clause(r, hi, d, d_end, clause, adverbs);
                } else {
                    clause.fact = read_subject(first, hi, clause, adverbs);
                }
            }
            clause.object.insert(clause.object.end(), adverbs.begin(), adverbs.end());
            current = 0;
        } else {
            uint32_t d = 0, d_end = 0;
            // After a word that opens a clause inside this one ("when", "because") the
            // words up to the group are that clause's: "... when squadrons and
            // personnel were mobilized".
            bool inside = false;
            for (uint32_t i = lo; i < hi && !inside; ++i) inside = opens_inner_clause(i);
            uint32_t r = inside ? kNone : find_relative(lo, hi, false, d, d_end);
            uint32_t joiner = kNone;
            for (uint32_t i = hi; !inside && i-- > lo;) {
                if (is_joiner(i) && subject_like(i + 1, hi)) {
                    joiner = i;
                    break;
                }
            }
            if (r != kNone && (joiner == kNone || r > joiner)) {
                // A clause about the noun before the relative word.
                append_range(work.clauses[current].object, lo, r);
                Clause& clause = new_clause(static_cast<int>(k));
                read_relative_clause(r, hi, d, d_end, clause, adverbs);
                clause.object.insert(clause.object.end(), adverbs.begin(), adverbs.end());
                current = work.clause_count - 1;
            } else if (joiner != kNone) {
                uint32_t cut_at = joiner;
                while (cut_at > lo && is_joiner(cut_at - 1)) --cut_at;
                append_range(work.clauses[current].object, lo, cut_at);
                size_t before = current;
                Clause& clause = new_clause(static_cast<int>(k));
                // "..., so anna walked": what follows from the clause before; not "so
                // that", which says what it was for.
                for (uint32_t i = cut_at; i <= joiner; ++i) {
                    clause.follows =
                        clause.follows || (word_class(i) == kSo && word_class(i + 1) != kThat);
                }
                // "... and in 2012 belonged to ...": a preposition's phrase and no
                // subject of its own
                if (prepositional_only(joiner + 1, hi)) {
                    for (uint32_t i = joiner + 1; i < hi; ++i) {
                        if (!is_mark(i)) clause.ending.push_back(i);
                    }
                    take_shared(clause.subject, work.clauses[before].subject);
                    clause.fact =
                        work.clauses[before].fact || !work.clauses[before].subject.empty();
                } else if (!read_subject(joiner + 1, hi, clause, adverbs)) {
                    if (relative_open) {
                        // "bonds, which have been hammered ..., rose": the described
                        // noun's own verb group
                        relative_open = false;
                        take_shared_range(clause.subject, described, described_end);
                        clause.ending = relative_ending;
                    } else {
                        take_shared(clause.subject, work.clauses[before].subject);
                        clause.fact =
                            work.clauses[before].fact || !work.clauses[before].subject.empty();
                    }
                }
                clause.object.insert(clause.object.end(), adverbs.begin(), adverbs.end());
                current = work.clause_count - 1;
                if (subordinate_waiting && before == subordinate_clause) {
                    subordinate_waiting = false;
                    Clause& waiting = work.clauses[subordinate_clause];
                    trim(waiting.object);
                    clause.ending.insert(clause.ending.end(), waiting.subject.begin(),
                                         waiting.subject.end());
                    const Group& g = work.groups[static_cast<size_t>(waiting.group)];
                    append_range(clause.ending, g.start, g.end);
                    clause.ending.insert(clause.ending.end(), waiting.object.begin(),
                                         waiting.object.end());
                }
            } else if (relative_open) {
                // The verb group of the noun the relative clause described.
                relative_open = false;
                append_range(work.clauses[current].object, lo, hi);
                Clause& clause = new_clause(static_cast<int>(k));
                take_shared_range(clause.subject, described, described_end);
                clause.ending = relative_ending;
                current = work.clause_count - 1;
            } else {
                // A clause inside the object of the one before.
                append_range(work.clauses[current].object, lo, group.end);
                previous_end = group.end;
                continue;
            }
        }
        previous_end = group.end;
    }
    append_range(work.clauses[current].object, previous_end, n);
    if (subordinate_waiting && !work.clauses[0].subject.empty() &&
        opens_as_preposition(work.clauses[0].subject.front())) {
        // No main clause came: "after this she became ill" opened with a preposition.
        Clause& clause = work.clauses[0];
        std::vector<uint32_t> region = clause.subject;
        clause.subject.clear();
        adverbs.clear();
        clause.subordinate = false;
        clause.fact = read_subject(region.front(), region.back() + 1, clause, adverbs);
        clause.object.insert(clause.object.begin(), adverbs.begin(), adverbs.end());
    }

    for (size_t c = 0; c < work.clause_count; ++c) {
        Clause& clause = work.clauses[c];
        if (!clause.fact || clause.subordinate || clause.subject.empty()) continue;
        const Group& group = work.groups[static_cast<size_t>(clause.group)];
        std::vector<uint32_t>& object = cut.scratch;
        object.assign(group.adverbs.begin(), group.adverbs.end());
        object.insert(object.end(), clause.object.begin(), clause.object.end());
        trim(object);
        // "..., authorities said": what was said is the sentence before the subject.
        if (object.empty() && c > 0 && c + 1 == work.clause_count && group.main != kNone &&
            word_class(group.main) == kReporting && clause.subject.front() > 0 &&
            tag(clause.subject.front() - 1) != kCC) {
            append_range(object, 0, clause.subject.front());
            trim(object);
        }
        std::vector<uint32_t>& ending = work.ending;
        ending.assign(clause.ending.begin(), clause.ending.end());
        trim(ending);
        object.insert(object.end(), ending.begin(), ending.end());
        trim(clause.subject);
        if (clause.subject.empty()) continue;
        ClauseFact fact{};
        fact.subject_words = emit(clause.subject, cut.words);
        fact.verb_words = emit(group.verb, cut.words);
        fact.object_words = emit(object, cut.words);
        verb_codes(group, fact.type, fact.time);
        fact.follows = clause.follows && !cut.facts.empty();
        cut.facts.push_back(fact);
    }
}
