'use strict';
// The choice between leaving a word out, its own codes and time 4, from
// where its uses stand, and the choices made for real words.

const test = require('node:test');
const assert = require('node:assert');
const { choose, losses, DEFAULTS } = require('../lib/judge');
const { loadSources, buildRecords } = require('../lib/build');

test('the listing with the fewest expected wrong cuts wins', () => {
  const uses = (first, later, before, bare, after) => ({ first, later, before, bare, after });
  const cases = [
    // Mostly the first verb ("he weighs"): its own codes.
    { p: uses(0.8, 0.1, 0.05, 0, 0.05), ownTime: 0, want: 'codes' },
    // Mostly a noun after the verb ("a walk"): out.
    { p: uses(0.05, 0.05, 0.1, 0, 0.8), ownTime: 0, want: 'out' },
    // A noun in the subject and a verb after a modal, seldom the first verb
    // ("the dance was fun", "we can dance"): time 4.
    { p: uses(0.02, 0.45, 0.45, 0, 0.08), ownTime: 0, want: 'subject' },
    // A bare plural opening statements ("dogs bark") is never listed well.
    { p: uses(0.1, 0, 0.5, 0.4, 0.4), ownTime: 0, want: 'out' },
    // An "-ing" form is listed with its own time 4 or not at all.
    { p: uses(0, 0.6, 0.2, 0, 0.2), ownTime: 4, want: 'codes' },
    { p: uses(0, 0.2, 0.2, 0, 0.6), ownTime: 4, want: 'out' },
  ];
  for (const c of cases) {
    assert.strictEqual(choose(losses(c.p, c.ownTime, DEFAULTS)), c.want, JSON.stringify(c));
  }
});

test('choices for everyday words', () => {
  const sources = loadSources(process.env.WORDNET_DIR || '/usr/share/wordnet');
  const { judged } = buildRecords(sources);
  const choice = new Map(judged.map((v) => [v.word, `${v.choice} ${v.time}`]));
  const cases = {
    weighs: 'codes 0', // the bag weighs two kilos
    costs: 'codes 0', // the ticket costs ten euros
    dogs: 'out 0', // dogs bark
    water: 'out 0', // i need water
    baking: 'codes 4', // they are baking bread
    dancing: 'codes 4', // she loves dancing
    worried: 'out 1', // she was worried
    locked: 'codes 1', // the door is locked
  };
  for (const [word, want] of Object.entries(cases)) assert.strictEqual(choice.get(word), want, word);
});
