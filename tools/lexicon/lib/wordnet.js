'use strict';
// Readers for the WordNet 3.0 database files (as installed by Debian's
// wordnet-base in /usr/share/wordnet). Only plain single words made of
// lower-case letters are of use to the lexicon; collocations such as
// "look_up" and hyphenated lemmas are skipped by the callers.

const fs = require('fs');
const path = require('path');

function readLines(dir, name) {
  const text = fs.readFileSync(path.join(dir, name), 'latin1');
  // License header lines of the index files start with two spaces.
  return text.split('\n').filter((line) => line.length > 0 && !line.startsWith('  '));
}

// index.<pos>: lemma pos synset_cnt p_cnt [ptr_symbol...] sense_cnt tagsense_cnt offsets...
// Gives a Map from lemma to its number of senses.
function readIndex(dir, name) {
  const senses = new Map();
  for (const line of readLines(dir, name)) {
    const fields = line.split(' ');
    senses.set(fields[0], Number(fields[2]));
  }
  return senses;
}

// cntlist.rev: sense_key sense_number tag_cnt. The sense key is
// lemma%ss_type:..., ss_type 1 noun, 2 verb, 3 adjective, 4 adverb,
// 5 adjective satellite. The tag counts come from the semantic concordance
// (hand-tagged running text), so their sum per lemma and part of speech is
// how often the lemma was seen used as that part of speech.
function readTagCounts(dir) {
  const counts = { noun: new Map(), verb: new Map(), adj: new Map(), adv: new Map() };
  const posOf = { 1: 'noun', 2: 'verb', 3: 'adj', 4: 'adv', 5: 'adj' };
  for (const line of readLines(dir, 'cntlist.rev')) {
    const [key, , count] = line.split(' ');
    const cut = key.indexOf('%');
    const lemma = key.slice(0, cut);
    const pos = posOf[key[cut + 1]];
    const map = counts[pos];
    map.set(lemma, (map.get(lemma) || 0) + Number(count));
  }
  return counts;
}

// <pos>.exc: inflected_form lemma [lemma...]. Gives a Map from lemma to the
// list of its irregular forms, in file order, and a Map from form to lemmas.
function readExceptions(dir, name) {
  const byLemma = new Map();
  const byForm = new Map();
  for (const line of readLines(dir, name)) {
    const [form, ...lemmas] = line.trim().split(/\s+/);
    byForm.set(form, lemmas);
    for (const lemma of lemmas) {
      if (!byLemma.has(lemma)) byLemma.set(lemma, []);
      byLemma.get(lemma).push(form);
    }
  }
  return { byLemma, byForm };
}

// The lexicographer file of each verb's most used sense (index.verb lists
// a lemma's synsets by frequency; data.verb gives each synset's file), so
// that verbs of feeling ("worry", "bore": verb.emotion) can be told.
function readFirstSenseFiles(dir) {
  const fileAt = new Map();
  for (const line of readLines(dir, 'data.verb')) {
    const [offset, file] = line.split(' ');
    fileAt.set(offset, Number(file));
  }
  const files = new Map();
  for (const line of readLines(dir, 'index.verb')) {
    const fields = line.trim().split(' ');
    const synsets = Number(fields[2]);
    files.set(fields[0], fileAt.get(fields[fields.length - synsets]));
  }
  return files;
}

// Number of the lexicographer file verb.emotion.
const VERB_EMOTION = 37;

// The words of a data.<pos> line: offset lex_filenum ss_type w_cnt (hex)
// word lex_id ..., then p_cnt and the pointers (symbol offset pos
// source/target).
function parseSynset(line) {
  const f = line.split(' ');
  const wordCount = parseInt(f[3], 16);
  const words = [];
  for (let i = 0; i < wordCount; i++) words.push(f[4 + 2 * i].toLowerCase());
  let at = 4 + 2 * wordCount;
  const pointerCount = Number(f[at++]);
  const pointers = [];
  for (let i = 0; i < pointerCount; i++, at += 4) {
    const [symbol, offset, pos, ends] = f.slice(at, at + 4);
    pointers.push({ symbol, offset, pos, source: parseInt(ends.slice(0, 2), 16), target: parseInt(ends.slice(2), 16) });
  }
  return { offset: f[0], words, pointers };
}

// Nouns made from verbs: for every noun, the verbs its senses are derived
// from or give (WordNet's "+" pointers from noun to verb senses), so that
// "fishing" is known to name the act of fishing and "evening" not to be
// the act of evening.
function readNounVerbLinks(dir) {
  const verbWords = new Map();
  for (const line of readLines(dir, 'data.verb')) {
    const synset = parseSynset(line);
    verbWords.set(synset.offset, synset.words);
  }
  const links = new Map();
  for (const line of readLines(dir, 'data.noun')) {
    const synset = parseSynset(line);
    for (const p of synset.pointers) {
      if (p.symbol !== '+' || p.pos !== 'v') continue;
      const nouns = p.source === 0 ? synset.words : [synset.words[p.source - 1]];
      const targets = verbWords.get(p.offset) || [];
      const verbs = p.target === 0 ? targets : [targets[p.target - 1]];
      for (const noun of nouns) {
        if (!links.has(noun)) links.set(noun, new Set());
        for (const verb of verbs) links.get(noun).add(verb);
      }
    }
  }
  return links;
}

function loadWordNet(dir) {
  const nounVerbLinks = readNounVerbLinks(dir);
  const firstSenseFiles = readFirstSenseFiles(dir);
  return {
    // Whether a sense of the noun is derivationally tied to the verb.
    nounFromVerb: (noun, verb) => (nounVerbLinks.get(noun) || new Set()).has(verb),
    // Whether the verb's most used sense is one of feeling.
    isEmotionVerb: (lemma) => firstSenseFiles.get(lemma) === VERB_EMOTION,
    verbs: readIndex(dir, 'index.verb'),
    nouns: readIndex(dir, 'index.noun'),
    adjectives: readIndex(dir, 'index.adj'),
    adverbs: readIndex(dir, 'index.adv'),
    counts: readTagCounts(dir),
    verbExceptions: readExceptions(dir, 'verb.exc'),
    nounExceptions: readExceptions(dir, 'noun.exc'),
    adjExceptions: readExceptions(dir, 'adj.exc'),
  };
}

module.exports = { loadWordNet };
