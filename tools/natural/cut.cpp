// Cuts sentences by their grammar, one a line from standard input, and writes each
// fact as a line "sentence TAB subject TAB verb phrase TAB object TAB type TAB time"
// (a sentence without facts gives none). For measuring the cut on sets of sentences.
//
//   factchat-cut [--name NAME] [--text] [--tags | --default] < sentences
//
// Reads tags.ia and verbs.ia from the working directory. With --name the typed
// words are rewritten as a statement of the user NAME; with --text as a sentence of
// a text file. --tags writes each sentence's tags instead, as word/TAG; --default cuts
// each sentence as the default mode does, at its first listed verb, for comparison.
// Built as factchat-cut-link-grammar (where Debian's liblink-grammar-dev is
// installed), the tags are corrected by the link grammar parser's word categories
// before the cut, for comparing the two models.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

#include "analysis/person_rewrite.h"
#include "analysis/sentence_split.h"
#include "analysis/verb_lexicon.h"
#include "natural/clause_cut.h"
#include "natural/word_tagger.h"
#include "words/word_list.h"

#ifdef FACTCHAT_LINK_GRAMMAR
#include <link-grammar/link-includes.h>
#endif

namespace {

#ifdef FACTCHAT_LINK_GRAMMAR
// The parser's word without its marks: "Anna[~].f" -> "anna", category "f".
void split_parsed(const char* parsed, std::string& word, std::string& category) {
    std::string text = parsed;
    size_t bracket = text.find('[');
    std::string rest;
    if (bracket != std::string::npos && bracket > 0) {
        size_t close = text.find(']', bracket);
        rest = close == std::string::npos ? "" : text.substr(close + 1);
        text = text.substr(0, bracket) + rest;
    }
    category.clear();
    size_t dot = text.rfind('.');
    if (dot != std::string::npos && dot > 0 && dot + 1 < text.size() &&
        text.find_first_not_of("abcdefghijklmnopqrstuvwxyz-", dot + 1) == std::string::npos) {
        category = text.substr(dot + 1);
        text = text.substr(0, dot);
    }
    word.clear();
    for (char c : text) word += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
}

// The tag nearest to the parser's category among those the data gives the word.
PartOfSpeech tag_for(const Token& token, const std::string& category) {
    if (category.empty()) return token.tag;
    char kind = category[0];
    auto first_of = [&](std::initializer_list<PartOfSpeech> wanted, PartOfSpeech otherwise) {
        if (std::find(wanted.begin(), wanted.end(), token.tag) != wanted.end()) return token.tag;
        for (uint8_t k = 0; k < token.known_tags; ++k) {
            if (std::find(wanted.begin(), wanted.end(), token.tags[k]) != wanted.end())
                return token.tags[k];
        }
        return otherwise;
    };
    const char* text = token.word->text + token.start;
    bool plural = token.length > 1 && text[token.length - 1] == 's';
    switch (kind) {
        case 'v':
            if (category == "v-d") return first_of({kVBD, kVBN}, kVBD);
            if (category == "v-g") return first_of({kVBG}, kVBG);
            return first_of({kVBZ, kVBP, kVB, kMD, kVBD, kVBN, kVBG}, plural ? kVBZ : kVBP);
        case 'n':
            return first_of({kNN, kNNS}, plural ? kNNS : kNN);
        case 'f':
        case 'm':
        case 'l':
        case 't':
        case 'b':
        case 'g':
            return first_of({kNNP, kNNPS}, kNNP);
        case 'a':
            return first_of({kJJ, kJJR, kJJS, kVBN, kVBG}, kJJ);
        case 'e':
            return first_of({kRB, kRBR, kRBS, kIN, kRP}, kRB);
        case 'j':
            return first_of({kCC}, kCC);
        default:
            return token.tag;
    }
}

// Retags the tokens by a parse of their words; words it cannot align keep their tags.
void retag_by_parse(Dictionary dictionary, Parse_Options options, std::vector<Token>& tokens) {
    std::string text;
    for (const Token& t : tokens) {
        if (!text.empty()) text += ' ';
        text.append(t.word->text + t.start, t.length);
    }
    Sentence sentence = sentence_create(text.c_str(), dictionary);
    if (sentence == nullptr) return;
    sentence_split(sentence, options);
    if (sentence_parse(sentence, options) > 0) {
        Linkage linkage = linkage_create(0, sentence, options);
        int count = linkage_get_num_words(linkage);
        int next = 0;
        for (Token& t : tokens) {
            std::string want(t.word->text + t.start, t.length);
            for (char& c : want) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
            std::string joined, category, word, first_category;
            int at = next;
            while (at < count && joined.size() < want.size()) {
                split_parsed(linkage_get_word(linkage, at), word, category);
                ++at;
                if (word == "left-wall" || word == "right-wall") continue;
                if (joined.empty()) first_category = category;
                joined += word;
            }
            if (joined == want) {
                t.tag = tag_for(t, first_category);
                next = at;
            }
        }
        linkage_delete(linkage);
    }
    sentence_delete(sentence);
}
#endif

std::string text_of(const Word* list) {
    std::string out;
    for (; list != nullptr; list = list->next) {
        if (!out.empty()) out += ' ';
        out += list->text;
    }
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
    bool dialogue = false, text = false, show_tags = false, by_default = false;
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
        } else if (std::strcmp(argv[i], "--default") == 0) {
            by_default = true;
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
#ifdef FACTCHAT_LINK_GRAMMAR
    Dictionary dictionary = dictionary_create_lang("en");
    Parse_Options options = parse_options_create();
    parse_options_set_verbosity(options, 0);
    parse_options_set_linkage_limit(options, 1);
    parse_options_set_max_parse_time(options, 5);
    parse_options_set_min_null_count(options, 0);
    parse_options_set_max_null_count(options, 250);
#endif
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
        if (by_default) {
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
#ifdef FACTCHAT_LINK_GRAMMAR
            tag_sentence(sentence, name, cut.tokens);
            retag_by_parse(dictionary, options, cut.tokens);
            cut_tagged_clauses(cut);
#else
            cut_clauses(sentence, name, cut);
#endif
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
#ifdef FACTCHAT_LINK_GRAMMAR
    parse_options_delete(options);
    dictionary_delete(dictionary);
#endif
    free_tags();
    free_verbs();
    return 0;
}
