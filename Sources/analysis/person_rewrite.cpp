// Person rewriting. One pass from the first word to the last; a word written by a
// replacement is never looked at again in the same pass.
#include "person_rewrite.h"

#include <cstring>

char user_name[kWordMax + 1];
char user_possessive[kWordMax + 1];

namespace {
void overwrite(Word* word, const char* text) {
    set_word_text(word, text);
}

bool is(const Word* word, const char* lower, const char* capital) {
    return std::strcmp(word->text, lower) == 0 || std::strcmp(word->text, capital) == 0;
}

bool is(const Word* word, const char* text) {
    return std::strcmp(word->text, text) == 0;
}

// "you" becomes "i"; a following "are" or "were" becomes "am" or "was" and is passed
// over. Gives the word after the last one rewritten.
Word* rewrite_you(Word* word) {
    overwrite(word, "i");
    Word* next = word->next;
    if (next != nullptr && is(next, "are")) {
        overwrite(next, "am");
        return next->next;
    }
    if (next != nullptr && is(next, "were")) {
        overwrite(next, "was");
        return next->next;
    }
    return next;
}
}  // namespace

void rewrite_dialogue(Word* sentence) {
    Word* word = sentence;
    while (word != nullptr) {
        if (is(word, "i", "I")) {
            overwrite(word, user_name);
            Word* next = word->next;
            if (next != nullptr && is(next, "have")) {
                overwrite(next, "has");
                word = next->next;
            } else {
                word = next;
            }
        } else if (is(word, "am", "Am")) {
            overwrite(word, "is");
            word = word->next;
        } else if (is(word, "you", "You")) {
            word = rewrite_you(word);
        } else if (is(word, "my", "My") || is(word, "mine", "Mine")) {
            overwrite(word, user_possessive);
            word = word->next;
        } else if (is(word, "me", "Me")) {
            overwrite(word, user_name);
            word = word->next;
        } else if (is(word, "your", "Your")) {
            overwrite(word, "my");
            word = word->next;
        } else {
            word = word->next;
        }
    }
}

void rewrite_text(Word* sentence) {
    Word* word = sentence;
    while (word != nullptr) {
        // Only words that start with y or Y are rewritten here.
        if ((word->text[0] | 0x20) != 'y') {
            word = word->next;
        } else if (is(word, "you", "You")) {
            word = rewrite_you(word);
        } else if (is(word, "your", "Your")) {
            overwrite(word, "my");
            word = word->next;
        } else {
            word = word->next;
        }
    }
}
