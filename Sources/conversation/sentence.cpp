// The dialogue's sentence and the pronouns put into it.
#include "sentence.h"

WordList sentence = nullptr;

void append_pronoun_subject(const Word* subject, bool possessive) {
    for (const Word* word = subject; word != nullptr; word = word->next) {
        append_word(sentence, word->text);
    }
    if (possessive) append_word(sentence, "'s");
}

bool pronoun_may_stand_for(const Word* subject) {
    int count = 0;
    for (const Word* word = subject; word != nullptr; word = word->next) {
        if (++count > kPronounSubjectMax) return false;
    }
    return true;
}
