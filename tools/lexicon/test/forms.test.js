'use strict';
// The forms generated for real WordNet lemmas: irregular forms, doubled
// consonants, past tenses that equal the base, and regular pasts that must
// not be made up.

const test = require('node:test');
const assert = require('node:assert');
const { loadSources } = require('../lib/build');

const sources = loadSources(process.env.WORDNET_DIR || '/usr/share/wordnet');

// Every reading of every generated word for one lemma, as "word:role".
function formsOf(lemma) {
  const found = [];
  for (const form of sources.forms.values()) {
    for (const r of form.readings) if (r.lemma === lemma) found.push(`${form.word}:${r.role}`);
  }
  return found.sort();
}

test('forms of a lemma', () => {
  const cases = {
    study: ['studied:pastParticiple', 'studies:third', 'study:base', 'studying:ing'],
    stop: ['stop:base', 'stopped:pastParticiple', 'stopping:ing', 'stops:third'],
    make: ['made:pastParticiple', 'make:base', 'makes:third', 'making:ing'],
    go: ['go:base', 'goes:third', 'going:ing', 'gone:participle', 'went:pastParticiple'],
    cut: ['cut:base', 'cuts:third', 'cutting:ing'],
    hurt: ['hurt:base', 'hurting:ing', 'hurts:third'],
    die: ['die:base', 'died:pastParticiple', 'dies:third', 'dying:ing'],
    panic: ['panic:base', 'panicked:pastParticiple', 'panicking:ing', 'panics:third'],
    visit: ['visit:base', 'visited:pastParticiple', 'visiting:ing', 'visits:third'],
    prefer: ['prefer:base', 'preferred:pastParticiple', 'preferring:ing', 'prefers:third'],
    chew: ['chew:base', 'chewed:pastParticiple', 'chewing:ing', 'chews:third'],
    iron: ['iron:base', 'ironed:pastParticiple', 'ironing:ing', 'irons:third'], // "ironed" is tagged VBN only
    swim: ['swam:past', 'swim:base', 'swimming:ing', 'swims:third', 'swum:participle'],
  };
  for (const [lemma, want] of Object.entries(cases)) assert.deepStrictEqual(formsOf(lemma), want, lemma);
});

test('regular pasts beside irregular ones only where the verb has them', () => {
  const has = (lemma, word) => formsOf(lemma).some((f) => f.startsWith(`${word}:`));
  const present = [['dream', 'dreamed'], ['dream', 'dreamt'], ['show', 'showed'], ['show', 'shown'],
    ['travel', 'travelled'], ['travel', 'traveled'], ['travel', 'traveling'], ['work', 'worked'], ['lie', 'lied']];
  const absent = [['see', 'seed'], ['say', 'sayed'], ['drop', 'droped'], ['cut', 'cutted'], ['know', 'knowed'],
    ['go', 'goed'], ['have', 'haves'], ['be', 'bes']];
  for (const [lemma, word] of present) assert.ok(has(lemma, word), `${word} missing for ${lemma}`);
  for (const [lemma, word] of absent) assert.ok(!has(lemma, word), `${word} made for ${lemma}`);
});
