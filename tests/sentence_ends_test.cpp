// Sentence ends in a text read by its grammar: which periods end a sentence, and the
// text copied block by block as it is copied whole.
#include "natural/sentence_ends.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "support/test_random.h"
#include "support/test_support.h"

namespace {

std::string expanded(const std::string& text) {
    std::vector<char> out(text.size() * 3 + 1);
    char* end = expand_sentence_ends(text.data(), text.size(), out.data());
    return std::string(out.data(), end);
}

// `text` with each "|" made a sentence end as trans.ia writes it.
std::string ends(const std::string& text) {
    std::string made;
    for (char byte : text) made += byte == '|' ? std::string("\n.\n") : std::string(1, byte);
    return made;
}

TEST(SentenceEnds, APeriodEndsASentenceWhereAPersonReadsOne) {
    struct Case {
        const char* text;
        const char* want;  // "|": the sentence ends there
    };
    const Case cases[] = {
        // inside a word or a number, or before a mark that parts the sentence itself
        {"it costs 3.5 dollars, or 1.000 cents.", "it costs 3.5 dollars, or 1.000 cents|"},
        {"a .5 cut of the U.S.'s debt", "a .5 cut of the U.S.'s debt"},
        {"the U.S., Japan and the U.S. - Japan talks",
         "the U.S., Japan and the U.S. - Japan talks"},
        {"is it the U.S.? in the U.S. .", "is it the U.S.? in the U.S. |"},
        // initialisms and initials: before a capital, only a word that opens
        // sentences ends one
        {"e.g. a dog at 5 a.m. today", "e.g. a dog at 5 a.m. today"},
        {"the U.S. Army and George W. Bush came.", "the U.S. Army and George W. Bush came|"},
        {"they moved to the U.S. The staff stayed.", "they moved to the U.S.| The staff stayed|"},
        {"we chose plan B. Then we left.", "we chose plan B| Then we left|"},
        {"so did I. Anna left.", "so did I| Anna left|"},
        // titles before a name, written with a capital or in lower case
        {"Mr. Smith met Dr. Jones and Gen. Lee.", "Mr. Smith met Dr. Jones and Gen. Lee|"},
        {"mr. smith met the gen. lee", "mr. smith met the gen| lee"},
        {"she met Mr.", "she met Mr.|"},
        // abbreviations that may end a name or a list
        {"apples, pears, etc. and plums. Acme Inc. said so.",
         "apples, pears, etc. and plums| Acme Inc. said so|"},
        {"pears etc. Then we ate at Acme Inc. The end.",
         "pears etc.| Then we ate at Acme Inc.| The end|"},
        // abbreviations used inside a sentence; those that are words only with a capital
        {"on Nov. 23 we saw No. 5 in St. Louis.", "on Nov. 23 we saw No. 5 in St. Louis|"},
        {"in Cambridge, Mass. The lab grew.", "in Cambridge, Mass.| The lab grew|"},
        {"i said no. she reached critical mass. then",
         "i said no| she reached critical mass| then"},
        {"(see Fig. 3) now.", "(see Fig. 3) now|"},
        // any other word, in any letter case after it
        {"Smith. He left. i sang. he danced.", "Smith| He left| i sang| he danced|"},
        {"in 1990. The café. Été", "in 1990| The café| Été"},
        // quotes and brackets on either side
        {"he said \"no.\" Then (\"Mr. Smith\")", "he said \"no|\" Then (\"Mr. Smith\")"},
        {"he said \xE2\x80\x9Cno.\xE2\x80\x9D Then the U.S. \xE2\x80\x9C Great",
         "he said \xE2\x80\x9Cno|\xE2\x80\x9D Then the U.S. \xE2\x80\x9C Great"},
        {"the U.S. `` Buster '' Brown", "the U.S. `` Buster '' Brown"},
        // rows of periods
        {"a discount ... after 3 ... 4 days", "a discount ... after 3 ... 4 days"},
        {"he waited... then left. wait ... The end", "he waited||| then left| wait ||| The end"},
        // what lies beyond the reach is not seen: it ends
        {"Mr.\n\n                                                                 Smith",
         "Mr.|\n\n                                                                 Smith"},
        {".", "|"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(visible(expanded(c.text)), visible(ends(c.want))) << visible(c.text);
    }
}

// Random texts of every size, rich in periods and in the words around them, copied
// in blocks of every size: the same bytes as the whole text gives.
TEST(SentenceEnds, ATextExpandedBlockByBlockIsExpandedAsWhole) {
    const char* pieces[] = {
        ".",     ". ",   "..",           "...", " ",     "\n",   "  \n\n ", "U.S.",
        "Mr.",   "etc.", "Inc.",         "No.", "mass.", "3.5",  "W.",      "I.",
        "The",   "the",  "\"",           "(",   ")",     ",",    "-",       "Smith",
        "smith", "e.g.", "\xE2\x80\x9D", "x",   "St.",   "a.m.", "\t",      "9"};
    const size_t reach = kPeriodReach;
    const size_t block_sizes[] = {1, 2, 3, reach - 1, reach, reach + 1, 2 * reach + 1, 1000, 65536};
    TestRandom random{4242};
    for (size_t size :
         {size_t{0}, size_t{1}, size_t{20}, reach, 2 * reach + 1, size_t{5000}, size_t{150000}}) {
        std::string text;
        while (text.size() < size) {
            if (random.below(40) == 0) {
                text.append(random.below(3 * reach), random.below(2) ? ' ' : 'y');
            } else {
                text += pieces[random.below(std::size(pieces))];
            }
        }
        text.resize(size);
        const std::string whole = expanded(text);
        for (size_t block : block_sizes) {
            SentenceEndStream stream;
            std::vector<char> out(3 * (block + kPeriodReach + 1));
            std::string streamed;
            for (size_t at = 0; at < text.size(); at += block) {
                size_t part = std::min(block, text.size() - at);
                char* end = expand_block(stream, text.data() + at, part, out.data());
                streamed.append(out.data(), end);
            }
            char* end = finish_expansion(stream, out.data());
            streamed.append(out.data(), end);
            ASSERT_TRUE(streamed == whole) << "text of " << size << " bytes, blocks of " << block;
        }
    }
}

}  // namespace
