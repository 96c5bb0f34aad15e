// Text file reading. The first pass copies the text into trans.ia block by block,
// turning every period into a line of its own; the second pass reads trans.ia back
// as tokens and learns sentence after sentence, with pronouns standing for the
// subject of the last fact learnt from the same file.
#include "text_reader.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "analysis/person_rewrite.h"
#include "analysis/sentence_split.h"
#include "conversation/guide.h"
#include "conversation/sentence.h"
#include "conversation/statements.h"
#include "io/byte_sink.h"
#include "io/console.h"
#include "io/data_files.h"
#include "io/file_names.h"
#include "io/markers.h"
#include "io/token_reader.h"
#include "memory/fact_tree.h"

namespace {
constexpr size_t kFileNameMax = 199;
constexpr size_t kCopyBlock = 1 << 16;

// First pass: copies `text` into trans.ia. Gives false when trans.ia could not be
// written whole; then none of it is left, so a full disk is not kept full. Sets
// `stopped` when Ctrl-C (seen only while notes are on) cut the copy short; the
// ending is written all the same.
bool write_work_file(Input& text, bool& stopped) {
    int fd = open_file_output(kWorkFile);
    if (fd < 0) return false;
    std::string out;
    out.reserve(kCopyBlock * 3 + 16);
    bool ok = true;
    // Copy block by block; the token reader is not used in this pass.
    char block[kCopyBlock];
    for (;;) {
        ssize_t got = read(text.fd, block, sizeof block);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        const char* start = block;
        const char* end = block + got;
        while (const void* found = std::memchr(start, '.', static_cast<size_t>(end - start))) {
            const char* period = static_cast<const char*>(found);
            out.append(start, static_cast<size_t>(period - start));
            out.append("\n.\n");
            start = period + 1;
        }
        out.append(start, static_cast<size_t>(end - start));
        if (out.size() >= kCopyBlock * 2) {
            ok = write_all(fd, out.data(), out.size()) == 1;
            out.clear();
            if (!ok) break;  // nothing will be learnt: stop reading the file
        }
        if (guide_on && !guide_copying()) {
            stopped = true;
            break;
        }
    }
    out.append("\n.\n");
    out.append(MARK_END);
    ok = ok && write_all(fd, out.data(), out.size()) == 1;
    int error = ok ? 0 : errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        save_failure = std::strerror(error);
        unlink(kWorkFile);
    }
    return ok;
}

// What a token means to the reader. Most tokens are plain words, so the first byte
// rules out every other meaning before any comparison.
enum TokenKind { kPlainWord, kPeriod, kComma, kEndMarker, kPronoun, kPossessivePronoun };

TokenKind classify(const char* token) {
    switch (token[0]) {
        case '.':
            return token[1] == '\0' ? kPeriod : kPlainWord;
        case ',':
            return token[1] == '\0' ? kComma : kPlainWord;
        case MARK_END[0]:
            return is_token(token, MARK_END) ? kEndMarker : kPlainWord;
        case 't':
            return is_token(token, "this") || is_token(token, "that") ? kPronoun : kPlainWord;
        case 'h':
            if (is_token(token, "he")) return kPronoun;
            return is_token(token, "his") || is_token(token, "her") ? kPossessivePronoun
                                                                    : kPlainWord;
        case 's':
            return is_token(token, "she") ? kPronoun : kPlainWord;
        case 'i':
            if (is_token(token, "it")) return kPronoun;
            return is_token(token, "its") ? kPossessivePronoun : kPlainWord;
        default:
            return kPlainWord;
    }
}

// Whether the sentence's first word is `text`; a Word's text field is NUL-filled,
// so its first N bytes say it.
template <size_t N>
bool first_word_is(const char (&text)[N]) {
    static_assert(N <= sizeof(Word::text), "a word of the field's size at most");
    return sentence != nullptr && std::memcmp(sentence->text, text, N) == 0;
}

void end_sentence(FactRef& last_fact, TextCounts& counts) {
    bool has_words = sentence != nullptr;
    rewrite_text(sentence);
    int32_t type = 0, time = 0;
    if (take_statement_split(sentence, type, time) == 1) {
        ++counts.learnt;
        if (store_split_fact(last_fact, type, time) != 0) ++counts.new_facts;
    } else {
        counts.not_understood += has_words;
        free_split_lists();
    }
    free_words(sentence);
}

}  // namespace

void learn_text_tokens(Input& work) {
    TextCounts counts;
    learn_text_tokens(work, counts);
}

void learn_text_tokens(Input& work, TextCounts& counts) {
    FactRef last_fact;
    char token[kWordMax + 1];
    for (;;) {
        int64_t length = read_token(work, token, sizeof token);
        if (length < 0) {
            free_words(sentence);  // no end marker: the unfinished sentence is dropped
            return;
        }
        if (length > kWordMax) continue;
        bool have_last = last_fact.object != nullptr;
        TokenKind kind = classify(token);
        bool pronoun = (kind == kPronoun || kind == kPossessivePronoun) && have_last &&
                       pronoun_may_stand_for(last_fact.subject->phrase);
        if ((kind == kPeriod || kind == kComma) && drop_too_long_sentence()) {
            // dropped whole, as a typed one is
        } else if (kind == kPeriod && have_last && first_word_is("good")) {
            last_fact.object->good = 1;
            free_words(sentence);
        } else if (kind == kPeriod && have_last && first_word_is("bad")) {
            last_fact.object->good = 2;
            free_words(sentence);
        } else if (kind == kPeriod || kind == kComma) {
            end_sentence(last_fact, counts);
        } else if (kind == kEndMarker) {
            return;
        } else if (pronoun) {
            append_pronoun_subject(last_fact.subject->phrase, kind == kPossessivePronoun);
        } else {
            append_sentence_field(token, static_cast<size_t>(length));
        }
    }
}

TextReading read_text_file() {
    console_print("\nFile name:");
    char name[kFileNameMax + 1];
    int64_t got = read_console_token(name, sizeof name);
    if (got == kTokenInterrupted) {
        if (guide_on) guide_reading_cancelled();
        return kTextCancelled;
    }
    if (got < 0) return kTextInputEnded;
    console_print("\n");
    Input text;
    if (!open_file_input(text, name)) {
        if (guide_on) guide_not_read(name);
        return kTextNotOpened;
    }
    if (guide_on) guide_begin_reading(name);
    bool stopped = false;
    bool written = write_work_file(text, stopped);
    close_file_input(text);
    if (!written) {
        print_error(std::string("could not write ") + kWorkFile + ": " + save_failure +
                    "; nothing was learnt from " + name);
        return kTextNotOpened;
    }
    TextCounts counts;
    Input work;
    if (!open_file_input(work, kWorkFile)) return kTextNotOpened;
    if (!stopped) {
        if (guide_on) guide_watch_learning(work);
        learn_text_tokens(work, counts);
    }
    close_file_input(work);
    if (guide_on) guide_end_reading(counts);
    return kTextRead;
}
