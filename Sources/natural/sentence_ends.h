// Sentence ends in a text read by its grammar: which of its periods end a sentence
// as a person reads them (not "3.5", "U.S." before "economy", "Mr." before a name,
// "etc." before a lower-case word), and the text copied with each of those made
// "\n.\n", whole or block by block with the same bytes.
#pragma once

#include <cstddef>
#include <vector>

// How far a decision reads on either side of its period, in bytes.
constexpr size_t kPeriodReach = 64;

// What a period does in a text.
enum PeriodReading {
    kInsideSentence,      // nothing: the sentence goes on
    kSentenceEnd,         // ends the sentence
    kAbbreviationAndEnd,  // ends an abbreviation, and the sentence with it ("the U.S.")
};

// What the period at `period` does in the text [begin, end) that holds it. Reads only the bytes
// within kPeriodReach of it: the same for any `begin` and `end` that are the text's own bounds or
// lie at least that far away.
// - A period followed by a letter or a digit, maybe after closing quotes or
//   brackets ("3.5", "a.m", "U.S.'s"), is inside a word and ends nothing, nor does
//   one before a ",", ";", ":", "?", "!" or another period ("the U.S. .").
// - At a word's end (its opening quotes and brackets not counted), what stands
//   after it decides, with the word: nothing more, or something other than a word,
//   ends the sentence; a dash or "&" after it counts as a lower-case word. A title of a name
//   written with a capital ("Mr.", "Dr.", "Gen.") ends none before a word. An abbreviation that may
//   end a name or a list
//   ("Inc.", "Jr.", "etc.") and one used inside a sentence ("No.", "Nov.",
//   "Mass.", "St.") end none before a lower-case word or a digit; before a
//   capitalised word the first does, the second only when that word is one that
//   opens sentences ("The", "He", "But", "In"), as after an initialism ("U.S.",
//   "e.g.") or a capital standing alone as an initial ("W."): "U.S. Army" and
//   "George W. Bush" go on, "in the U.S. The" ends. Abbreviations that are also
//   words ("No.", "Mass.", "Sun.") count only when written with a capital.
// - After any other word (a number, "I", "smith") the period ends the sentence,
//   whatever the letter case after it, as it does in lower-case text. A row of
//   periods counts as one: standing alone before a lower-case word or a digit it
//   ends nothing ("a discount ... after"), otherwise it ends the sentence.
// An abbreviation's or an initialism's period that ends the sentence is
// kAbbreviationAndEnd, an initial's ("plan B.") kSentenceEnd.
PeriodReading read_period(const char* begin, const char* period, const char* end);

// Copies the `size` bytes of `text` to `out` as read_period reads them (`text` the
// whole text): a sentence end made "\n.\n", an abbreviation's end kept and
// followed by "\n.\n", the other bytes as they are. Gives the end of what it
// wrote, at most three bytes for each one read.
char* expand_sentence_ends(const char* text, size_t size, char* out);

// The same expansion of a text that comes block by block. A period within
// kPeriodReach of a block's end waits for the next block, with what follows it;
// the bytes before it that its decision reads are kept as well.
struct SentenceEndStream {
    std::vector<char> held;  // the bytes kept: `written` already copied, then those waiting
    size_t written = 0;
};

// Appends the expansion of the next `size` bytes of the text to `out` and gives its
// end: all of them but those that wait, and those that waited before them. `out`
// must hold 3 * (size + kPeriodReach + 1) bytes.
char* expand_block(SentenceEndStream& stream, const char* block, size_t size, char* out);
// At the text's end: appends the expansion of the bytes that wait (at most three
// for each of at most kPeriodReach + 1 bytes) and empties the stream.
char* finish_expansion(SentenceEndStream& stream, char* out);
