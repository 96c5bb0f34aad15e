'use strict';
// Word-level part-of-speech tags from the en-lexicon package: for every
// surface word, its Penn Treebank tags ordered from the most to the least
// frequent ("loves" -> VBZ|NNS, "park" -> NN|VB). Tags that are not parts
// of speech (punctuation such as "," or "."), and those of uses that a
// lower-case word typed in a statement does not have (proper noun, foreign
// word, symbol, list marker) are dropped.

const VERB_TAGS = new Set(['VB', 'VBP', 'VBZ', 'VBD', 'VBN', 'VBG', 'MD']);
const IGNORED_TAGS = new Set(['NNP', 'NNPS', 'FW', 'SYM', 'LS']);

function loadWordTags() {
  const { lexicon } = require('en-lexicon');
  return {
    // The tags of a word, or null when the package does not know it.
    of(word) {
      if (!Object.prototype.hasOwnProperty.call(lexicon, word)) return null;
      return lexicon[word].split('|').filter((tag) => /^[A-Z]/.test(tag) && !IGNORED_TAGS.has(tag));
    },
    // Whether the word spelt with a capital is mostly a proper noun.
    capitalisedIsName(word) {
      const key = word[0].toUpperCase() + word.slice(1);
      if (!Object.prototype.hasOwnProperty.call(lexicon, key)) return false;
      return lexicon[key].split('|')[0] === 'NNP';
    },
  };
}

module.exports = { loadWordTags, VERB_TAGS };
