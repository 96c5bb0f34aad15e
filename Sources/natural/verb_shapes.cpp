// Verb shapes: the base forms of each verb, then the verbs that only carry tense
// taken out.
#include "verb_shapes.h"

#include <cstring>

#include "natural/auxiliaries.h"

namespace {
bool slot_has(const VerbSlot& slot, const char* base) {
    for (int i = 0; i < slot.count; ++i) {
        if (std::strcmp(slot.base[i], base) == 0) return true;
    }
    return false;
}

// A verb's slot: its base forms from the table, or the word itself. Without a table
// the forms of "do" and "have" that carry tense are still told by their own words.
VerbSlot slot_of(const char* text) {
    BaseForms bases = base_forms_of(text);
    VerbSlot slot;
    for (int i = 0; i < bases.count; ++i) slot.base[slot.count++] = bases.text[i];
    return slot;
}

bool is_do(const VerbSlot& slot) {
    return slot_has(slot, "do") || slot_has(slot, "does") || slot_has(slot, "did");
}
bool is_have(const VerbSlot& slot) {
    return slot_has(slot, "have") || slot_has(slot, "has") || slot_has(slot, "had");
}
bool is_get(const VerbSlot& slot) {
    return slot_has(slot, "get") || slot_has(slot, "got") || slot_has(slot, "gotten");
}

// Builds the shape from the verbs' texts, given one by one.
struct ShapeBuilder {
    VerbShape& shape;
    VerbSlot pending;  // the verb before the one being added
    const char* pending_text = nullptr;
    bool has_pending = false;

    void add(const char* text) {
        // A do-form before another verb only carries tense.
        if (has_pending && !is_do(pending)) put(pending);
        pending = slot_of(text);
        pending_text = text;
        has_pending = true;
    }
    void put(const VerbSlot& slot) {
        // "has got" is "has"
        if (is_get(slot) && shape.count > 0 && is_have(shape.slot[shape.count - 1])) return;
        if (shape.count == kShapeVerbsMax) {
            shape.slot[kShapeVerbsMax - 1] = slot;  // the last verb is kept in the last place
            return;
        }
        shape.slot[shape.count++] = slot;
    }
    void finish() {
        // A modal needs a verb after it: one that ends a phrase of other verbs is
        // another word ("was born may": born in may).
        if (has_pending && !(shape.count > 0 && is_modal(pending_text))) put(pending);
    }
};
}  // namespace

void shape_of_words(const Word* const* words, int count, VerbShape& out) {
    out.count = 0;
    ShapeBuilder builder{out, {}, nullptr, false};
    for (int i = 0; i < count; ++i) builder.add(words[i]->text);
    builder.finish();
}

void shape_of_phrase(Phrase phrase, VerbShape& out) {
    out.count = 0;
    ShapeBuilder builder{out, {}, nullptr, false};
    for_each_word(phrase, [&builder](const char* text) { builder.add(text); });
    builder.finish();
}

bool slots_meet(const VerbSlot& a, const VerbSlot& b) {
    for (int i = 0; i < a.count; ++i) {
        if (slot_has(b, a.base[i])) return true;
    }
    return false;
}

VerbMeeting compare_shapes(const VerbShape& stored, const VerbShape& asked) {
    if (stored.count == 0 || asked.count == 0) return VerbMeeting::none;
    if (!slots_meet(stored.slot[stored.count - 1], asked.slot[asked.count - 1])) {
        return VerbMeeting::none;
    }
    if (stored.count != asked.count) return VerbMeeting::main_verb;
    for (int i = 0; i + 1 < stored.count; ++i) {
        if (!slots_meet(stored.slot[i], asked.slot[i])) return VerbMeeting::main_verb;
    }
    return VerbMeeting::whole;
}

bool shape_begins_with(const VerbShape& stored, const VerbShape& asked) {
    if (stored.count == 0 || asked.count >= stored.count) return false;
    for (int i = 0; i < asked.count; ++i) {
        if (!slots_meet(stored.slot[i], asked.slot[i])) return false;
    }
    return true;
}
