'use strict';
// The part-of-speech data of tags.ia: every word of the en-lexicon package with
// its Penn Treebank tags, most frequent first, and the contextual rules that
// correct a word's first tag from its neighbours. The rules are the transformation
// rules of the en-pos package, followed by those of tag-rules.txt.
//
// A rule is FROM TO TEMPLATE A B C CHECK: a word tagged FROM is retagged TO when
// the template holds of its neighbours, A, B and C naming the tags or words the
// template asks for ("-" where it asks for fewer). CHECK is "check" when the new
// tag must be one the lexicon gives the word (or the word is unknown), else "-".

const fs = require('fs');
const path = require('path');

// The tags the program knows, in the order of their codes.
const TAGS = [
  'NN', 'NNS', 'NNP', 'NNPS', 'VB', 'VBP', 'VBZ', 'VBD', 'VBN', 'VBG', 'MD',
  'JJ', 'JJR', 'JJS', 'RB', 'RBR', 'RBS', 'DT', 'PDT', 'PRP', 'PRP$', 'POS',
  'IN', 'RP', 'TO', 'WDT', 'WP', 'WP$', 'WRB', 'EX', 'CC', 'CD', 'UH', 'FW',
  'SYM', 'LS', ',', '.', ':', '$', '#', '"', '(', ')',
];
const KNOWN_TAGS = new Set(TAGS);

// Templates, with how many of A B C each reads and whether they are tags (T)
// or words (W).
const TEMPLATES = {
  PREVTAG: 'T', NEXTTAG: 'T', PREV2TAG: 'T', NEXT2TAG: 'T',
  PREV1OR2TAG: 'T', NEXT1OR2TAG: 'T', PREV1OR2OR3TAG: 'T', NEXT1OR2OR3TAG: 'T',
  SURROUNDTAG: 'TT', PREVBIGRAM: 'TT', NEXTBIGRAM: 'TT', PREVBIGRAMNEXTTAG: 'TTT',
  PREVWD: 'W', NEXTWD: 'W', PREV2WD: 'W', NEXT2WD: 'W', PREV1OR2WD: 'W', NEXT1OR2WD: 'W',
  CURWD: 'W', STARTWD: 'W', END: '',
  WDPREVTAG: 'WT', WDNEXTTAG: 'WT', WDPREVWD: 'WW', WDNEXTWD: 'WW', PREVWDPREVTAG: 'WT',
  PREV2WDS: 'WW',
};

// en-pos's condition numbers, each with our template and the order in which its
// c1, c2, c3 become A, B, C.
const EN_POS_TYPES = {
  0: ['STARTWD', ['c1']],
  1: ['PREV1OR2TAG', ['c1']],
  2: ['PREVTAG', ['c1']],
  3: ['NEXTTAG', ['c1']],
  4: ['NEXT2TAG', ['c1']],
  41: ['PREV2TAG', ['c1']],
  5: ['PREVWD', ['c1']],
  51: ['PREVWDPREVTAG', ['c1', 'c2']],
  6: ['CURWD', ['c1']],
  8: ['WDPREVTAG', ['c2', 'c1']],
  81: ['WDPREVWD', ['c2', 'c1']],
  9: ['NEXT1OR2OR3TAG', ['c1']],
  11: ['NEXT2WD', ['c1']],
  12: ['WDNEXTTAG', ['c1', 'c2']],
  121: ['WDNEXTWD', ['c1', 'c2']],
  13: ['PREV1OR2OR3TAG', ['c1']],
  14: ['SURROUNDTAG', ['c1', 'c2']],
  15: ['NEXTWD', ['c1']],
  16: ['NEXT1OR2TAG', ['c1']],
  17: ['PREVBIGRAM', ['c1', 'c2']],
  171: ['NEXTBIGRAM', ['c1', 'c2']],
  172: ['PREVBIGRAMNEXTTAG', ['c1', 'c2', 'c3']],
  18: ['NEXT1OR2WD', ['c1']],
  19: ['PREV2WD', ['c1']],
  21: ['PREV1OR2WD', ['c1']],
  23: ['END', []],
  24: ['PREV2WDS', ['c1', 'c2']],
};

const WORD_MAX = 19;  // bytes a word of the program holds
const TAGS_MAX = 4;   // tags kept for a word

function isToken(text) {
  return typeof text === 'string' && text.length > 0 && Buffer.byteLength(text) <= WORD_MAX &&
    !/[\s\0]/.test(text);
}

// A rule as its line of tags.ia, or null when it cannot be written (a
// template the program lacks, a tag it does not know, a word too long).
function ruleLine(from, to, template, args, check) {
  const kinds = TEMPLATES[template];
  if (kinds === undefined || !KNOWN_TAGS.has(from) || !KNOWN_TAGS.has(to)) return null;
  if (args.length !== kinds.length) return null;
  for (let i = 0; i < args.length; i++) {
    if (!isToken(args[i])) return null;
    if (kinds[i] === 'T' && !KNOWN_TAGS.has(args[i])) return null;
  }
  const fields = [from, to, template, ...args];
  while (fields.length < 6) fields.push('-');
  fields.push(check ? 'check' : '-');
  return fields.join(' ');
}

// The en-pos transformation rules, in its order: those of its second pass too,
// since one pass here applies every rule. Rules on a regular expression and the
// empty closing entry have no line.
function enPosRules() {
  const { rules } = require('en-pos/dist/smoothing/brill_rules');
  const lines = [];
  for (const rule of rules) {
    const type = EN_POS_TYPES[rule.type];
    if (type === undefined) continue;
    const args = type[1].map((name) => rule[name]);
    const line = ruleLine(rule.from, rule.to, type[0], args, rule.verify === true);
    if (line !== null) lines.push(line);
  }
  return lines;
}

// Rules of tag-rules.txt: a rule a line, as above; "#" starts a comment.
function ownRules(file) {
  const lines = [];
  const text = fs.readFileSync(file, 'utf8');
  text.split('\n').forEach((raw, index) => {
    const body = raw.replace(/#.*/, '').trim();
    if (body === '') return;
    const fields = body.split(/\s+/);
    const arity = (TEMPLATES[fields[2]] || '').length;
    const line = fields.length !== 7 || !['check', '-'].includes(fields[6]) ||
      fields.slice(3 + arity, 6).some((field) => field !== '-')
      ? null
      : ruleLine(fields[0], fields[1], fields[2], fields.slice(3, 3 + arity), fields[6] === 'check');
    if (line === null) throw new Error(`${file}:${index + 1}: not a rule: ${raw}`);
    lines.push(line);
  });
  return lines;
}

// The tags of a contracted negative ("doesn't", "cant", "won’t") from its
// codes in auxiliaries.txt: a modal, a past, or a present that is the third
// person when its positive form ends in "s".
function negativeTag(word, type, time) {
  if (type === 4) return 'MD';
  if (time === 1) return 'VBD';
  const positive = word.replace(/n['’]?t$/, '');
  return /s$/.test(positive) ? 'VBZ' : 'VBP';
}

function readNegatives(file) {
  const negatives = [];
  for (const raw of fs.readFileSync(file, 'utf8').split('\n')) {
    const body = raw.replace(/#.*/, '').trim();
    if (body === '') continue;
    const [word, type, time] = body.split(/\s+/);
    if (/n['’]?t$/.test(word) || word === 'cannot') {
      negatives.push([word, negativeTag(word, Number(type), Number(time))]);
    }
  }
  return negatives;
}

// Every word with its tags, in the byte order of the words so that the file is
// the same whatever the order of the package's keys.
function wordRecords(here, wordnetDir) {
  const { lexicon } = require('en-lexicon');
  const { loadSources } = require('./build');
  const { isFeelingParticiple } = require('./judge');
  const tagsOf = new Map();
  for (const word of Object.keys(lexicon)) {
    if (!isToken(word)) continue;
    const tags = [];
    for (const tag of lexicon[word].split('|')) {
      if (KNOWN_TAGS.has(tag) && !tags.includes(tag) && tags.length < TAGS_MAX) tags.push(tag);
    }
    if (tags.length > 0) tagsOf.set(word, tags);
  }
  // A participle of a verb of feeling that is as often an adjective ("worried",
  // "bored") is one after "be": its tags lose VBN, and JJ comes first.
  const sources = loadSources(wordnetDir);
  for (const form of sources.forms.values()) {
    if (!tagsOf.has(form.word) || !isFeelingParticiple(form, sources.wordnet)) continue;
    const tags = tagsOf.get(form.word).filter((tag) => tag !== 'VBN' && tag !== 'JJ');
    tagsOf.set(form.word, ['JJ', ...tags].slice(0, TAGS_MAX));
  }
  // The lexicon knows the pronoun only as "I"; a statement is typed in lower case.
  tagsOf.set('i', ['PRP']);
  // Quotes and brackets as tokenised newspaper text writes them.
  for (const mark of ['``', "''"]) tagsOf.set(mark, ['"']);
  tagsOf.set('--', [':']);
  tagsOf.set('-LRB-', ['(']);
  tagsOf.set('-RRB-', [')']);
  for (const [word, tag] of readNegatives(path.join(here, 'auxiliaries.txt'))) {
    tagsOf.set(word, [tag]);
  }
  const words = [...tagsOf.keys()].sort((a, b) => Buffer.compare(Buffer.from(a), Buffer.from(b)));
  return words.map((word) => `${word} ${tagsOf.get(word).join('|')}`);
}

const END_MARKER = '\u00a3$#e#$\u00a3';

// The whole file as bytes: the words, an end marker, the rules, an end marker.
function renderTags(here, wordnetDir) {
  const words = wordRecords(here, wordnetDir);
  const rules = [...enPosRules(), ...ownRules(path.join(here, 'tag-rules.txt'))];
  const marker = Buffer.from([0xa3, ...Buffer.from('$#e#$'), 0xa3]);
  const parts = [Buffer.from(words.join('\n') + '\n'), marker, Buffer.from('\n'),
    Buffer.from(rules.join('\n') + '\n'), marker, Buffer.from('\n')];
  return { bytes: Buffer.concat(parts), words: words.length, rules: rules.length };
}

module.exports = { TAGS, TEMPLATES, ruleLine, negativeTag, renderTags, END_MARKER };
