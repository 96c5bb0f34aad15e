'use strict';
// A small model of how the program reads verbs.ia, rewrites persons in a
// typed sentence and cuts a statement, used to tune the generator without
// building the program. The C++ test (tests/lexicon_test.cpp) measures the
// shipped file with the real code.

const fs = require('fs');

const END_MARKER = Buffer.from([0xa3, 0x24, 0x23, 0x65, 0x23, 0x24, 0xa3]).toString('latin1');
const MAX_RECORDS = 9999;

// Map from word to { type, time, position } for the first record of each word.
function loadLexicon(file) {
  const tokens = fs.readFileSync(file, 'latin1').split(/\s+/).filter(Boolean);
  const lexicon = new Map();
  let position = 0;
  for (let i = 0; i + 2 < tokens.length && tokens[i] !== END_MARKER && position < MAX_RECORDS; i += 3) {
    position++;
    const word = Buffer.from(tokens[i], 'latin1').toString('utf8');
    if (!lexicon.has(word)) lexicon.set(word, { type: Number(tokens[i + 1]), time: Number(tokens[i + 2]), position });
  }
  return lexicon;
}

// The dialogue rewriting for a user called `name`.
function rewriteDialogue(words, name) {
  const out = [...words];
  for (let i = 0; i < out.length; i++) {
    const w = out[i];
    const next = out[i + 1];
    if (w === 'i' || w === 'I') {
      out[i] = name;
      if (next === 'have') out[++i] = 'has';
    } else if (w === 'am' || w === 'Am') {
      out[i] = 'is';
    } else if (w === 'you' || w === 'You') {
      out[i] = 'i';
      if (next === 'are') out[++i] = 'am';
      else if (next === 'were') out[++i] = 'was';
    } else if (['my', 'My', 'mine', 'Mine'].includes(w)) {
      out[i] = name + "'s";
    } else if (w === 'me' || w === 'Me') {
      out[i] = name;
    } else if (w === 'your' || w === 'Your') {
      out[i] = 'my';
    }
  }
  return out;
}

// The statement cut: null when the sentence is no storable statement.
function splitStatement(words, lexicon) {
  if (words.length < 3 || lexicon.has(words[0])) return null;
  const subject = [];
  const verb = [];
  const object = [];
  let found = false;
  let type = 0;
  let time = 0;
  for (const w of words) {
    const entry = lexicon.get(w);
    if (entry && !(entry.time === 4 && !found)) {
      verb.push(w);
      type = entry.type;
      if (!found) time = entry.time;
      found = true;
    } else if (found) {
      object.push(w);
    } else {
      subject.push(w);
    }
  }
  if (!found) return null;
  return { subject: subject.join(' '), verb: verb.join(' '), object: object.join(' '), type, time };
}

// Cases of a development file: { line, typed, expected } where expected is
// null for a statement that must not be stored.
function readCases(file) {
  const cases = [];
  fs.readFileSync(file, 'utf8')
    .split('\n')
    .forEach((raw, index) => {
      if (!raw.trim() || raw.startsWith('#')) return;
      const parts = raw.split('|').map((p) => p.trim());
      const typed = parts[0].split(/\s+/);
      const expected =
        parts.length === 2 && parts[1] === 'none' ? null : { subject: parts[1], verb: parts[2], object: parts[3] };
      if (parts.length !== 4 && expected !== null) throw new Error(`${file}:${index + 1}: bad case`);
      cases.push({ line: index + 1, typed, expected });
    });
  return cases;
}

module.exports = { loadLexicon, rewriteDialogue, splitStatement, readCases };
