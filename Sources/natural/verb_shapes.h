// Verb shapes: a verb phrase as the base forms of its verbs, with do-support
// ("does like", "did sell") and the "got" of "have got" left out, so that the verb
// phrases of one verb meet whatever their forms: "likes", "liked" and "does like"
// all have the shape "like", "is cooking" has "be cook".
#pragma once

#include <cstdint>

#include "analysis/verb_forms.h"
#include "memory/phrase_table.h"
#include "words/word_list.h"

// One verb of a shape: its base forms, one or more ("saw": see and saw).
struct VerbSlot {
    const char* base[kBaseFormsMax];
    int count = 0;
};

// At most this many verbs are kept of a phrase: the first ones and the last.
constexpr int kShapeVerbsMax = 6;

struct VerbShape {
    VerbSlot slot[kShapeVerbsMax];
    int count = 0;
};

// The shape of verb words, and of a stored verb phrase, whose texts it points into
// (and into the table of verb forms).
void shape_of_words(const Word* const* words, int count, VerbShape& out);
void shape_of_phrase(Phrase phrase, VerbShape& out);

// Whether two verbs may be one: some base form of each is the same.
bool slots_meet(const VerbSlot& a, const VerbSlot& b);

enum class VerbMeeting {
    none,
    main_verb,  // the last verbs meet, the others not: "will arrive" and "arrives"
    whole,      // verb for verb: "does like" and "likes", "was born" and "is born"
};

// How a stored verb phrase's shape meets an asked one's.
VerbMeeting compare_shapes(const VerbShape& stored, const VerbShape& asked);

// Whether the verbs of `stored` before its last one begin with those of `asked`, for
// a question asking for the verb itself (what can owls do ? asks "can" and any verb).
bool shape_begins_with(const VerbShape& stored, const VerbShape& asked);
