// Micro-benchmarks of the hot operations: phrase comparison, the verb lexicon's
// lookup, insertion into and recall from a large tree, whole statements and questions
// cut at their first verb and as --natural reads them, the two cuts of a text, and
// loading and saving the memory file. Trees of 10,000 to 1,000,000 facts are built
// from a fixed seed, so every run measures the same work; a per-fact cost that stays
// flat as the tree grows is what the indexes are for.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "analysis/person_rewrite.h"
#include "analysis/sentence_split.h"
#include "analysis/verb_forms.h"
#include "analysis/verb_lexicon.h"
#include "conversation/questions.h"
#include "conversation/sentence.h"
#include "conversation/statements.h"
#include "io/console.h"
#include "memory/fact_tree.h"
#include "memory/memory_file.h"
#include "memory/recall.h"
#include "natural/clause_cut.h"
#include "natural/english_questions.h"
#include "natural/word_tagger.h"
#include "words/phrase_match.h"

namespace {

WordList phrase_of(const std::string& text) {
    WordList list = nullptr;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) append_word(list, text.substr(start, end - start).c_str());
        start = end + 1;
    }
    return list;
}

// Facts in the shape of learnt prose: a pool of subjects that grows with the tree,
// a few dozen verb phrases, objects with and without filler words.
struct FactMaker {
    std::mt19937 random;
    size_t subjects;

    FactMaker(size_t facts, unsigned seed) : random(seed), subjects(facts / 12 + 50) {}

    std::string pick(std::initializer_list<const char*> words) {
        return *(words.begin() + random() % words.size());
    }
    std::string subject() {
        size_t k = random() % subjects;
        return k % 3 == 0 ? "the " + std::to_string(k) + "th person"
                          : "name" + std::to_string(k) + " smith";
    }
    std::string verb() {
        static const char* const kVerbs[] = {"is",   "has",  "was",      "likes",   "knows",
                                             "sees", "owns", "has been", "can see", "wants"};
        return kVerbs[random() % 10];
    }
    std::string thing() { return "thing" + std::to_string(random() % (subjects * 4)); }
    std::string object() {
        std::string thing = this->thing();
        switch (random() % 4) {
            case 0:
                return "the " + thing;
            case 1:
                return pick({"in the ", "with a ", "of the "}) + thing;
            case 2:
                return pick({"happy", "tall", "red", "old", "kind"});
            default:
                return thing + " and " + pick({"cats", "dogs", "books"});
        }
    }
};

void insert_owned(const std::string& s, const std::string& v, const std::string& o) {
    WordList subject = phrase_of(s), verb = phrase_of(v), object = phrase_of(o);
    FactRef fact;
    insert_fact(subject, verb, object, fact, 1, 0, 0);
    free_words(subject);
    free_words(verb);
    free_words(object);
}

// The tree all tree benchmarks share, rebuilt only when the size asked changes.
size_t tree_size = 0;

void build_tree(size_t facts) {
    if (tree_size == facts) return;
    free_memory();
    FactMaker maker(facts, 1);
    for (size_t i = 0; i < facts; ++i) insert_owned(maker.subject(), maker.verb(), maker.object());
    tree_size = facts;
}

// Console output goes to a string that is emptied now and then.
struct QuietConsole {
    std::string printed;
    Output out;
    QuietConsole() {
        out.capture = &printed;
        console_out = &out;
    }
    ~QuietConsole() { console_out = nullptr; }
};

void BM_ComparePhrases(benchmark::State& state) {
    static const char* const kPairs[][2] = {
        {"the big red house", "the big red house"},  // exact
        {"the big red house", "big red house"},      // loose
        {"the big red house", "the big red barn"},   // none, late difference
        {"john", "the big red house"},               // none, at once
    };
    WordList a = phrase_of(kPairs[state.range(0)][0]);
    WordList b = phrase_of(kPairs[state.range(0)][1]);
    for (auto _ : state) benchmark::DoNotOptimize(compare_phrases(a, b));
    free_words(a);
    free_words(b);
}
BENCHMARK(BM_ComparePhrases)->DenseRange(0, 3);

// Runs `load` in the sources' data directory, as a run started there reads its files.
template <typename Load>
void in_data_directory(Load load) {
    std::filesystem::path here = std::filesystem::current_path();
    std::filesystem::current_path(FACTCHAT_SOURCE_DIR "/data");
    load();
    std::filesystem::current_path(here);
}

// Loads data/verbs.ia, and data/forms.ia and data/tags.ia when asked, in place of
// what was loaded before.
void load_shipped_data(bool forms, bool tags) {
    in_data_directory([forms, tags] {
        free_verbs();
        load_verbs();
        if (forms) {
            free_verb_forms();
            load_verb_forms();
        }
        if (tags) load_tags();
    });
}

void free_shipped_data() {
    free_tags();
    free_verb_forms();
    free_verbs();
}

void BM_VerbIndex(benchmark::State& state) {
    load_shipped_data(false, false);
    WordList words = phrase_of("john has been running in the park with became");
    for (auto _ : state) {
        for (const Word* word = words; word != nullptr; word = word->next) {
            benchmark::DoNotOptimize(verb_index(word));
        }
    }
    state.SetItemsProcessed(state.iterations() * count_words(words));
    free_words(words);
    free_verbs();
}
BENCHMARK(BM_VerbIndex);

// Inserting new facts into a tree of N facts. Phrases are made outside the timing,
// in batches; the tree grows by what the benchmark inserts.
void BM_InsertNewFact(benchmark::State& state) {
    build_tree(static_cast<size_t>(state.range(0)));
    tree_size = 0;  // the tree is changed: rebuild it for the next benchmark
    FactMaker maker(static_cast<size_t>(state.range(0)), 2);
    constexpr size_t kBatch = 4096;
    std::vector<WordList> batch;
    size_t next = kBatch * 3;
    size_t serial = 0;
    for (auto _ : state) {
        if (next == kBatch * 3) {
            state.PauseTiming();
            for (WordList& list : batch) free_words(list);
            batch.clear();
            for (size_t i = 0; i < kBatch; ++i) {
                batch.push_back(phrase_of(maker.subject()));
                batch.push_back(phrase_of(maker.verb()));
                batch.push_back(phrase_of(maker.object() + " n" + std::to_string(serial++)));
            }
            next = 0;
            state.ResumeTiming();
        }
        FactRef fact;
        insert_fact(batch[next], batch[next + 1], batch[next + 2], fact, 1, 0, 0);
        next += 3;
    }
    for (WordList& list : batch) free_words(list);
}
BENCHMARK(BM_InsertNewFact)->Arg(10000)->Arg(100000)->Arg(1000000);

// Inserting facts the tree knows already: the lookup path, which the memory file
// loader takes for every record's subject and verb phrase.
void BM_InsertKnownFact(benchmark::State& state) {
    build_tree(static_cast<size_t>(state.range(0)));
    std::vector<FactRef> known;
    std::mt19937 random(3);
    std::vector<WordList> phrases;
    for (SubjectNode* s = memory; s != nullptr; s = s->next) {
        if (random() % 16 != 0) continue;
        for (VerbNode* v = s->verbs; v != nullptr; v = v->next) {
            phrases.push_back(phrase_words(s->phrase));
            phrases.push_back(phrase_words(v->phrase));
            phrases.push_back(phrase_words(v->objects->phrase));
        }
    }
    size_t next = 0;
    for (auto _ : state) {
        // Copies of the tree's own phrases, which insertion finds and so never takes.
        size_t at = next++ % (phrases.size() / 3) * 3;
        FactRef fact;
        benchmark::DoNotOptimize(
            insert_fact(phrases[at], phrases[at + 1], phrases[at + 2], fact, 1, 0, 0));
    }
    for (WordList& list : phrases) free_words(list);
}
BENCHMARK(BM_InsertKnownFact)->Arg(10000)->Arg(100000)->Arg(1000000);

// Questions against a tree of N facts: about a subject, verb phrase and object, about
// a verb phrase and object only, and about nothing stored. The objects asked are the
// rarer ones, so the answers stay a few lines long at every N and the time is the
// lookup's, not the printing's. Printing goes to a string; "lines" is its average.
void BM_Recall(benchmark::State& state) {
    build_tree(static_cast<size_t>(state.range(0)));
    FactMaker maker(static_cast<size_t>(state.range(0)), 4);
    std::vector<WordList> questions;
    for (int i = 0; i < 1024; ++i) {
        questions.push_back(phrase_of(i % 4 == 3 ? "" : maker.subject()));
        questions.push_back(phrase_of(maker.verb()));
        questions.push_back(phrase_of(i % 4 == 2 ? "nothing stored" : "the " + maker.thing()));
    }
    QuietConsole console;
    FactRef warm;
    recall(questions[0], questions[1], questions[2], warm);  // the first groups the tree
    console.printed.clear();
    size_t next = 0, lines = 0;
    for (auto _ : state) {
        FactRef fact;
        recall(questions[next], questions[next + 1], questions[next + 2], fact);
        next = (next + 3) % questions.size();
        for (char c : console.printed) lines += c == '\n';
        console.printed.clear();
    }
    state.counters["lines"] =
        benchmark::Counter(static_cast<double>(lines) / static_cast<double>(state.iterations()));
    for (WordList& list : questions) free_words(list);
}
BENCHMARK(BM_Recall)->Arg(10000)->Arg(100000)->Arg(1000000);

// A question as the person types it, for a fact of the tree: as recall reads
// questions (range(1) 0: "S V O ?" and "who V O ?") or in everyday English, read as
// English under --natural (range(1) 1: "does S like O ?", "what does S know ?", "who
// liked O ?", "is S O ?", "can S see O ?"). The facts asked about have the rarer
// objects, so that answers stay a few lines long at every N, and one question in
// eight asks about an object that is not stored. The whole of take_question runs:
// the special rules, rewriting, recall's two tries and, for English, the reading.
std::string english_question(const std::string& s, const std::string& v, const std::string& o,
                             int kind) {
    struct Form {
        const char* stored;
        const char* does;      // the verb after do-support, or null
        const char* past;      // its past tense, or null
        const char* inverted;  // an auxiliary before the subject and the rest after it
        const char* rest;
    };
    static const Form kForms[] = {
        {"likes", "like", "liked", nullptr, nullptr},  {"knows", "know", "knew", nullptr, nullptr},
        {"sees", "see", "saw", nullptr, nullptr},      {"owns", "own", "owned", nullptr, nullptr},
        {"wants", "want", "wanted", nullptr, nullptr}, {"is", nullptr, nullptr, "is", ""},
        {"was", nullptr, nullptr, "was", ""},          {"has", "have", "had", nullptr, nullptr},
        {"has been", nullptr, nullptr, "has", "been"}, {"can see", nullptr, nullptr, "can", "see"},
    };
    for (const Form& form : kForms) {
        if (v != form.stored) continue;
        std::string rest = form.rest != nullptr && *form.rest ? std::string(form.rest) + " " : "";
        if (kind == 1 && form.does != nullptr) return "what does " + s + " " + form.does + " ?";
        if (kind == 2)
            return "who " + std::string(form.past ? form.past : v.c_str()) + " " + o + " ?";
        if (form.does != nullptr) return "does " + s + " " + form.does + " " + o + " ?";
        return std::string(form.inverted) + " " + s + " " + rest + o + " ?";
    }
    return s + " " + v + " " + o + " ?";
}

// Appends `word` to `text`, a blank between words. Built up by appends, not by
// `a + b`, which GCC 12 at -O3 takes for an overlapping copy (a false -Wrestrict).
void join_word(std::string& text, const char* word) {
    if (!text.empty()) text += ' ';
    text += word;
}

void BM_TakeQuestion(benchmark::State& state) {
    build_tree(static_cast<size_t>(state.range(0)));
    load_shipped_data(true, false);
    bool english = state.range(1) == 1;
    natural_on = english;
    std::strcpy(user_name, "bench");
    std::strcpy(user_possessive, "bench's");
    FactMaker maker(static_cast<size_t>(state.range(0)), 4);
    // Facts of the tree with an object of their own, by a walk made once, here.
    std::vector<std::string> questions;
    std::mt19937 random(5);
    for (SubjectNode* s = memory; s != nullptr && questions.size() < 1024; s = s->next) {
        if (random() % 8 != 0) continue;
        for (VerbNode* v = s->verbs; v != nullptr; v = v->next) {
            for (ObjectNode* o = v->objects; o != nullptr; o = o->next) {
                std::string object;
                for_each_word(o->phrase, [&](const char* w) { join_word(object, w); });
                if (object.rfind("the thing", 0) != 0) continue;
                std::string subject, verb;
                for_each_word(s->phrase, [&](const char* w) { join_word(subject, w); });
                for_each_word(v->phrase, [&](const char* w) { join_word(verb, w); });
                int kind = static_cast<int>(questions.size() % 4);
                if (questions.size() % 8 == 7) object = "the nothing stored";
                questions.push_back(english
                                        ? english_question(subject, verb, object, kind % 3)
                                        : (kind == 2 ? "who " + verb + " " + object + " ?"
                                                     : subject + " " + verb + " " + object + " ?"));
            }
        }
    }
    QuietConsole console;
    FactRef current;
    prepare_english_questions();
    // The sentences are made outside the timing, a batch at a time; take_question
    // takes each over and releases it.
    std::vector<WordList> batch;
    size_t next = 0, lines = 0, unknown = 0;
    for (auto _ : state) {
        if (next == batch.size()) {
            state.PauseTiming();
            batch.clear();
            for (const std::string& question : questions) {
                batch.push_back(phrase_of(question.substr(0, question.size() - 2)));
            }
            next = 0;
            state.ResumeTiming();
        }
        sentence = batch[next++];
        take_question(current);
        for (char c : console.printed) lines += c == '\n';
        unknown += console.printed == "I don't know\n";
        console.printed.clear();
    }
    for (; next < batch.size(); ++next) free_words(batch[next]);
    auto per_question = [&state](size_t count) {
        return benchmark::Counter(static_cast<double>(count) /
                                  static_cast<double>(state.iterations()));
    };
    state.counters["lines"] = per_question(lines);
    state.counters["unknown"] = per_question(unknown);  // the share answered "I don't know"
    natural_on = false;
    forget_english_questions();
    free_shipped_data();
}
BENCHMARK(BM_TakeQuestion)->ArgsProduct({{10000, 100000, 1000000}, {0, 1}});

// Bringing the tables that questions read as English search up to date with a tree
// of N facts, as start-up under --natural does once the memory is loaded.
void BM_PrepareEnglishQuestions(benchmark::State& state) {
    build_tree(static_cast<size_t>(state.range(0)));
    load_shipped_data(true, false);
    for (auto _ : state) {
        state.PauseTiming();
        forget_english_questions();
        state.ResumeTiming();
        prepare_english_questions();
    }
    forget_english_questions();
    free_shipped_data();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PrepareEnglishQuestions)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);

// A scratch directory for the memory file benchmarks, removed afterwards.
struct ScratchDirectory {
    std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::path path;
    ScratchDirectory() {
        char pattern[] = "/tmp/factchat-bench-XXXXXX";
        if (mkdtemp(pattern) == nullptr) std::abort();
        path = pattern;
        std::filesystem::current_path(path);
    }
    ~ScratchDirectory() {
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(path);
    }
};

void BM_SaveMemory(benchmark::State& state) {
    build_tree(static_cast<size_t>(state.range(0)));
    ScratchDirectory directory;
    for (auto _ : state) save_memory();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SaveMemory)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_LoadMemory(benchmark::State& state) {
    build_tree(static_cast<size_t>(state.range(0)));
    ScratchDirectory directory;
    save_memory();
    for (auto _ : state) {
        state.PauseTiming();
        free_memory();
        next_number = FactNumber{};
        state.ResumeTiming();
        load_memory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LoadMemory)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// A typed statement of one to three clauses, stored into a tree of N facts, cut at
// its first listed verb (0) or by its grammar (1), as --natural cuts it.
void BM_TakeStatement(benchmark::State& state) {
    build_tree(static_cast<size_t>(state.range(0)));
    load_shipped_data(true, true);
    cut_by_grammar = state.range(1) == 1;
    base_form_of = cut_by_grammar ? base_form_from_table : nullptr;
    std::strcpy(user_name, "bench");
    std::strcpy(user_possessive, "bench's");
    static const char* const kSubjects[] = {"my sister",    "the cook", "tom", "the match",
                                            "my neighbour", "the kids", "i",   "our teacher"};
    static const char* const kClauses[] = {"starts at noon",          "wrote a letter",
                                           "sent a card to her aunt", "made breakfast",
                                           "likes to cook",           "turned off the lights",
                                           "works at the hospital",   "was late again",
                                           "plays tennis every week", "fixed the old bike"};
    static const char* const kJoins[] = {" and ", " , so ", " but "};
    std::mt19937 random(9);
    std::vector<std::string> statements;
    for (int i = 0; i < 4096; ++i) {
        std::string text = std::string(kSubjects[random() % 8]) + " " + kClauses[random() % 10];
        for (unsigned k = random() % 3; k > 0; --k) {
            text += std::string(kJoins[random() % 3]) + kSubjects[random() % 8] + " " +
                    kClauses[random() % 10] + " " + std::to_string(random() % 100000);
        }
        statements.push_back(text);
    }
    QuietConsole console;
    FactRef current;
    size_t next = 0;
    for (auto _ : state) {
        state.PauseTiming();
        sentence = phrase_of(statements[next++ % statements.size()]);
        state.ResumeTiming();
        take_statement(".", current);
    }
    cut_by_grammar = false;
    base_form_of = nullptr;
    tree_size = 0;  // it grew: the next benchmark builds its own
    free_shipped_data();
}
BENCHMARK(BM_TakeStatement)->ArgsProduct({{10000, 1000000}, {0, 1}});

// The sentences of one megabyte of tools/make_text.py, cut at every period, for the
// two cuts of a text: the verb lexicon's and the grammar's.
std::vector<WordList> text_sentences() {
    std::vector<WordList> sentences;
    FILE* pipe = popen("python3 " FACTCHAT_SOURCE_DIR "/tools/make_text.py 1", "r");
    if (pipe == nullptr) return sentences;
    std::string text;
    char buffer[65536];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
    pclose(pipe);
    std::string sentence;
    for (char c : text) {
        if (c == '.' || c == '?') {
            WordList words = phrase_of(sentence);
            if (words != nullptr) sentences.push_back(words);
            sentence.clear();
        } else {
            sentence += c == '\n' ? ' ' : c;
        }
    }
    return sentences;
}

// Counts the sentences and words cut, and releases the sentences and the data.
void finish_text(benchmark::State& state, std::vector<WordList>& sentences) {
    size_t words = 0;
    for (WordList sentence : sentences) words += static_cast<size_t>(count_words(sentence));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(sentences.size()));
    state.counters["words/s"] = benchmark::Counter(static_cast<double>(state.iterations() * words),
                                                   benchmark::Counter::kIsRate);
    for (WordList& sentence : sentences) free_words(sentence);
    free_shipped_data();
}

void BM_CutStatementsOfText(benchmark::State& state) {
    load_shipped_data(false, true);
    std::vector<WordList> sentences = text_sentences();
    std::vector<Word> copy;
    for (auto _ : state) {
        for (WordList sentence : sentences) {
            copy.clear();
            for (const Word* w = sentence; w != nullptr; w = w->next) copy.push_back(*w);
            Word* chain = link_word_values(copy.data(), copy.size());
            if (!is_statement_shape(chain)) continue;
            StatementParts parts;
            int32_t type = 0, time = 0;
            benchmark::DoNotOptimize(cut_statement(chain, parts, type, time));
        }
    }
    finish_text(state, sentences);
}
BENCHMARK(BM_CutStatementsOfText)->Unit(benchmark::kMillisecond);

void BM_CutClausesOfText(benchmark::State& state) {
    load_shipped_data(false, true);
    std::vector<WordList> sentences = text_sentences();
    ClauseCut cut;
    for (auto _ : state) {
        for (WordList sentence : sentences) {
            cut_clauses(sentence, nullptr, cut);
            benchmark::DoNotOptimize(cut.facts.size());
        }
    }
    finish_text(state, sentences);
}
BENCHMARK(BM_CutClausesOfText)->Unit(benchmark::kMillisecond);

void BM_LoadTags(benchmark::State& state) {
    in_data_directory([&state] {
        for (auto _ : state) benchmark::DoNotOptimize(load_tags().words);
    });
    free_tags();
}
BENCHMARK(BM_LoadTags)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
