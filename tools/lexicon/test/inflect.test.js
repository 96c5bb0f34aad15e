'use strict';
// Spelling rules of the regular inflections.

const test = require('node:test');
const assert = require('node:assert');
const inflect = require('../lib/inflect');

test('third person singular', () => {
  const cases = {
    love: 'loves', cry: 'cries', play: 'plays', watch: 'watches', wash: 'washes', fix: 'fixes',
    buzz: 'buzzes', kiss: 'kisses', go: 'goes', echo: 'echoes', radio: 'radios', need: 'needs',
  };
  for (const [lemma, want] of Object.entries(cases)) assert.strictEqual(inflect.thirdPerson(lemma), want, lemma);
});

test('regular past', () => {
  const cases = [
    ['love', false, 'loved'], ['study', false, 'studied'], ['play', false, 'played'], ['agree', false, 'agreed'],
    ['walk', false, 'walked'], ['visit', false, 'visited'], ['stop', true, 'stopped'], ['travel', true, 'travelled'],
    ['panic', true, 'panicked'],
  ];
  for (const [lemma, doubled, want] of cases) assert.strictEqual(inflect.regularPast(lemma, doubled), want, lemma);
});

test('-ing form', () => {
  const cases = [
    ['make', false, 'making'], ['die', false, 'dying'], ['lie', false, 'lying'], ['see', false, 'seeing'],
    ['agree', false, 'agreeing'], ['dye', false, 'dyeing'], ['hoe', false, 'hoeing'], ['be', false, 'being'],
    ['study', false, 'studying'], ['stop', true, 'stopping'], ['open', false, 'opening'],
    ['picnic', true, 'picnicking'],
  ];
  for (const [lemma, doubled, want] of cases) assert.strictEqual(inflect.presentParticiple(lemma, doubled), want, lemma);
});

test('doubling of a final consonant in one-syllable verbs', () => {
  const doubles = ['stop', 'plan', 'hug', 'grab', 'quiz', 'chat', 'spam'];
  const keeps = ['visit', 'open', 'rain', 'look', 'fix', 'show', 'play', 'help', 'pull', 'quack'];
  for (const lemma of doubles) assert.ok(inflect.doublesFinalConsonant(lemma), lemma);
  for (const lemma of keeps) assert.ok(!inflect.doublesFinalConsonant(lemma), lemma);
});
