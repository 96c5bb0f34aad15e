// Cuts sentences by their grammar, one a line from standard input, and writes each
// fact as a line "sentence TAB subject TAB verb phrase TAB object TAB type TAB time"
// (a sentence without facts gives none). For measuring the cut on sets of sentences.
//
//   factchat-cut [--name NAME] [--text] [--tags | --design] < sentences
//
// Reads tags.ia and verbs.ia from the working directory. With --name the typed
// words are rewritten as a statement of the user NAME; with --text as a sentence of
// a text file. --tags writes each sentence's tags instead, as word/TAG; --design cuts
// each sentence as the default mode does, at its first listed verb, for comparison.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

#include "analysis/person_rewrite.h"
#include "analysis/sentence_split.h"
#include "analysis/verb_lexicon.h"
#include "natural/clause_cut.h"
#include "natural/part_of_speech.h"
#include "words/word_list.h"

namespace {

std::string text_of(const Word* list) {
    std::string out;
    for (; list != nullptr; list = list->next)
        out += (out.empty() ? "" : " ") + std::string(list->text);
    return out;
}

std::string text_of(const Word* word, uint32_t count) {
    std::string out;
    for (uint32_t i = 0; i < count; ++i, ++word) {
        if (i > 0) out += ' ';
        out += word->text;
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    bool dialogue = false, text = false, show_tags = false, design = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--name") == 0 && i + 1 < argc) {
            dialogue = true;
            std::string given = std::string(argv[++i]).substr(0, kWordMax - 2);
            std::snprintf(user_name, sizeof user_name, "%s", given.c_str());
            std::snprintf(user_possessive, sizeof user_possessive, "%s", (given + "'s").c_str());
        } else if (std::strcmp(argv[i], "--text") == 0) {
            text = true;
        } else if (std::strcmp(argv[i], "--tags") == 0) {
            show_tags = true;
        } else if (std::strcmp(argv[i], "--design") == 0) {
            design = true;
        } else {
            std::fprintf(stderr,
                         "usage: factchat-cut [--name NAME] [--text] [--tags] < sentences\n");
            return 2;
        }
    }
    load_verbs();
    TagsLoad load = load_tags();
    if (load.file == nullptr) std::fprintf(stderr, "factchat-cut: no tags.ia\n");
    WordList name = nullptr;
    if (dialogue) append_word(name, user_name);
    ClauseCut cut;
    std::vector<Token> tokens;
    for (std::string line; std::getline(std::cin, line);) {
        WordList sentence = nullptr;
        std::istringstream words(line);
        Word** end = &sentence;
        for (std::string w; words >> w;) {
            append_word(*end, w.c_str());
            end = &(*end)->next;
        }
        if (dialogue) rewrite_dialogue(sentence);
        if (text) rewrite_text(sentence);
        if (design) {
            int32_t type = 0, time = 0;
            if (take_statement_split(sentence, type, time) == 1) {
                std::cout << line << '\t' << text_of(subject_words) << '\t' << text_of(verb_words)
                          << '\t' << text_of(object_words) << '\t' << type << '\t' << time << '\n';
            }
            free_split_lists();
        } else if (show_tags) {
            tag_sentence(sentence, name, tokens);
            std::string out;
            for (const Token& t : tokens) {
                if (!out.empty()) out += ' ';
                out += std::string(t.word->text + t.start, t.length) + "/" + tag_name(t.tag);
            }
            std::cout << out << '\n';
        } else {
            cut_clauses(sentence, name, cut);
            const Word* word = cut.words.data();
            for (const ClauseFact& fact : cut.facts) {
                std::cout << line << '\t' << text_of(word, fact.subject_words) << '\t';
                word += fact.subject_words;
                std::cout << text_of(word, fact.verb_words) << '\t';
                word += fact.verb_words;
                std::cout << text_of(word, fact.object_words) << '\t' << fact.type << '\t'
                          << fact.time << '\n';
                word += fact.object_words;
            }
        }
        free_words(sentence);
    }
    free_words(name);
    free_tags();
    free_verbs();
    return 0;
}
