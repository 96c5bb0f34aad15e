// Part-of-speech tagging: the words of "tags.ia" (or of the installed copy) with
// their Penn Treebank tags, most frequent first, and contextual rules that correct
// a word's first tag from its neighbours. Tagging a sentence reads the data only, so
// several threads may tag at once once it is loaded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "words/word_list.h"

// The tags, in the order the generator writes them in (tools/lexicon/lib/tagdata.js).
enum PartOfSpeech : uint8_t {
    kNN,
    kNNS,
    kNNP,
    kNNPS,
    kVB,
    kVBP,
    kVBZ,
    kVBD,
    kVBN,
    kVBG,
    kMD,
    kJJ,
    kJJR,
    kJJS,
    kRB,
    kRBR,
    kRBS,
    kDT,
    kPDT,
    kPRP,
    kPRPS,
    kPOS,
    kIN,
    kRP,
    kTO,
    kWDT,
    kWP,
    kWPS,
    kWRB,
    kEX,
    kCC,
    kCD,
    kUH,
    kFW,
    kSYM,
    kLS,
    kComma,
    kPeriod,
    kColon,
    kDollar,
    kHash,
    kQuote,
    kOpen,
    kClose,
    kTagCount
};

// The tag's name as the data file writes it ("NN", "PRP$", ","); "?" past the end.
const char* tag_name(PartOfSpeech tag);
// The tag of a name, or kTagCount for none.
PartOfSpeech tag_of_name(const char* name);

// The data installed with the program, read instead of kTagsFile (io/file_names.h)
// when the working directory has none; empty (the default) for none. Set before
// loading.
extern std::string installed_tags_file;

// What load_tags found.
struct TagsLoad {
    const char* file = nullptr;  // the file read, null when there was none
    size_t words = 0;            // words kept
    size_t rules = 0;            // rules kept
    bool damaged = false;        // records were left out, or an end marker was missing
    bool read_failed = false;    // the system failed a read (reason: read_failure of
                                 // io/data_files.h): then nothing is loaded
};

// Reads the data file ("tags.ia" in the working directory, else installed_tags_file)
// in place of what was loaded before: records of a word and its tags ("watch
// VB|NN|VBP") up to an end marker, then rules ("VBZ NNS PREVTAG PRP$ - - -") up to a
// second one. A record that cannot be used (an unknown tag, an over-long word, a rule
// of an unknown template or with words missing) is left out, and reading stops at the
// end of the file, after 4,000,000 words or 100,000 rules; any of these marks the
// load damaged. Without a file nothing is loaded and tagging uses only the guesses
// for unknown words; nor after a read that the system failed, which is no damage.
// Something unreadable named "tags.ia" in the working directory is the user's own
// file: the installed copy does not stand in for it.
TagsLoad load_tags();
// The file load_tags would read, or null when there is none it can open.
const char* tags_file_to_read();
// Empties the loaded data.
void free_tags();

// One word of a sentence as the tagger sees it. A word written with a comma, a
// semicolon or a colon at its end ("year,") stands as two tokens, the word without
// the mark and the mark.
struct Token {
    const Word* word;  // the sentence's Word it comes from
    uint8_t start;     // the token is the `length` bytes of the word's text from `start`
    uint8_t length;
    bool mark;             // the token is the mark split off the end of `word`
    PartOfSpeech tag;      // its tag after the contextual rules
    uint8_t known_tags;    // how many of `tags` the data gives (0: an unknown word)
    PartOfSpeech tags[4];  // the data's tags for the word, most frequent first
    uint32_t hash;         // hash of the token's text, in lower case
    uint16_t rule_word;    // the number the rules give its text (lower case), 0 for none
};

// Whether the token's text (lower-cased) is `text`.
bool token_is(const Token& token, const char* text);

// Tags the words of `sentence` into `tokens` (emptied first). Words equal to `name`
// (the user's name; may be null) are the pronoun they stand for, whatever the data
// says. Reads
// only the loaded data and the verb lexicon, and allocates only when `tokens` must
// grow.
void tag_sentence(const Word* sentence, const Word* name, std::vector<Token>& tokens);
