// Auxiliaries: the table of them.
#include "auxiliaries.h"

#include <cstring>
#include <initializer_list>

namespace {
// One spelling and the kind it is given. Matching is on the whole text, so a form written with and
// without its apostrophe, such as "don't" and "dont", needs a row for each.
struct AuxiliaryWord {
    const char* text;
    Auxiliary kind;
};

// Contracted negatives are filed as modal whatever verb they contain: "did" gives do_support, but
// "didn't" and "didnt" give modal. No spelling occurs twice, so the order of the rows does not
// affect the result.
const AuxiliaryWord kAuxiliaries[] = {
    {"do", Auxiliary::do_support}, {"does", Auxiliary::do_support}, {"did", Auxiliary::do_support},
    {"am", Auxiliary::be},         {"is", Auxiliary::be},           {"are", Auxiliary::be},
    {"was", Auxiliary::be},        {"were", Auxiliary::be},         {"has", Auxiliary::have},
    {"have", Auxiliary::have},     {"had", Auxiliary::have},        {"can", Auxiliary::modal},
    {"could", Auxiliary::modal},   {"will", Auxiliary::modal},      {"would", Auxiliary::modal},
    {"shall", Auxiliary::modal},   {"should", Auxiliary::modal},    {"may", Auxiliary::modal},
    {"might", Auxiliary::modal},   {"must", Auxiliary::modal},      {"don't", Auxiliary::modal},
    {"doesn't", Auxiliary::modal}, {"didn't", Auxiliary::modal},    {"isn't", Auxiliary::modal},
    {"aren't", Auxiliary::modal},  {"wasn't", Auxiliary::modal},    {"weren't", Auxiliary::modal},
    {"hasn't", Auxiliary::modal},  {"haven't", Auxiliary::modal},   {"hadn't", Auxiliary::modal},
    {"can't", Auxiliary::modal},   {"cannot", Auxiliary::modal},    {"couldn't", Auxiliary::modal},
    {"won't", Auxiliary::modal},   {"wouldn't", Auxiliary::modal},  {"shouldn't", Auxiliary::modal},
    {"mustn't", Auxiliary::modal}, {"mightn't", Auxiliary::modal},  {"shan't", Auxiliary::modal},
    {"dont", Auxiliary::modal},    {"doesnt", Auxiliary::modal},    {"didnt", Auxiliary::modal},
    {"isnt", Auxiliary::modal},    {"arent", Auxiliary::modal},     {"wasnt", Auxiliary::modal},
    {"werent", Auxiliary::modal},  {"hasnt", Auxiliary::modal},     {"havent", Auxiliary::modal},
    {"hadnt", Auxiliary::modal},   {"cant", Auxiliary::modal},      {"couldnt", Auxiliary::modal},
    {"wont", Auxiliary::modal},    {"wouldnt", Auxiliary::modal},   {"shouldnt", Auxiliary::modal},
};
}  // namespace

// Scans the table from the top and compares bytes, so case counts: "is" gives be, "Is" gives none.
// `word` must be a terminated string, not null, since strcmp reads it.
Auxiliary auxiliary_of(const char* word) {
    for (const AuxiliaryWord& aux : kAuxiliaries) {
        if (std::strcmp(word, aux.text) == 0) return aux.kind;
    }
    return Auxiliary::none;
}

// Narrower than auxiliary_of(word) == Auxiliary::modal: "can't" is modal there but false here. The
// list is separate from kAuxiliaries, so a change to the plain modals has to be made in both.
bool is_modal(const char* word) {
    for (const char* modal :
         {"can", "could", "will", "would", "shall", "should", "may", "might", "must"}) {
        if (std::strcmp(word, modal) == 0) return true;
    }
    return false;
}
