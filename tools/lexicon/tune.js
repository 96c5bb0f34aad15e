#!/usr/bin/env node
'use strict';
// Searches the generator's parameters against development statements, one
// parameter at a time over a few values each, until no single change helps;
// a setting is better when it cuts more statements exactly, a statement
// with a verb left unstored counting as one and a half misses. Prints every
// setting tried and the best. Only ever run it on the tuning and
// development sets: the held-out sets must stay unseen by the choice.
//
//   node tune.js CASES_FILE... [--wordnet DIR]
//   e.g. node tune.js ../../tests/data/lexicon/tuning.txt ../../tests/data/lexicon/development.txt

const { loadSources, buildRecords, DEFAULTS } = require('./lib/build');
const { rewriteDialogue, splitStatement, readCases } = require('./lib/splitter');

const GRID = {
  gerundShare: [0, 0.2, 0.4, 0.6, 0.8, 1],
  feelingAdjective: [0, 0.3, 0.5, 0.7, 0.9],
  tagDecay: [1, 1.5, 2, 3],
  unstoredCost: [1, 1.25, 1.5, 1.75, 2, 2.5, 3],
  presentPrior: [0.3, 0.4, 0.5, 0.6, 0.7],
  pastPrior: [0.3, 0.5, 0.7],
  priorWeight: [0.5, 1, 2, 4],
  nounInSubject: [0.2, 0.3, 0.35, 0.4, 0.5, 0.6, 0.7],
  pluralInSubject: [0.3, 0.45, 0.6],
  barePlural: [0, 0.15, 0.3, 0.5],
  adjectiveInSubject: [0.05, 0.15, 0.3],
  lemmaWeight: [0.5, 0.65, 0.8],
  evidence: [2, 5, 10],
  thirdShare: [0.2, 0.3, 0.4, 0.5, 0.7],
};

function lexiconOf(records) {
  const lexicon = new Map();
  records.forEach((r, i) => {
    if (!lexicon.has(r.word)) lexicon.set(r.word, { type: r.type, time: r.time, position: i + 1 });
  });
  return lexicon;
}

function score(cases, lexicon) {
  let exact = 0;
  let unstored = 0;
  for (const c of cases) {
    const got = splitStatement(rewriteDialogue(c.typed, 'anna'), lexicon);
    const e = c.expected;
    if (e !== null && got === null) unstored++;
    if (e === null ? got === null : got && got.subject === e.subject && got.verb === e.verb && got.object === e.object) exact++;
  }
  return { exact, unstored };
}

// A statement left unstored counts as half a miss more than a wrong cut.
const worth = (s) => s.exact - 0.5 * s.unstored;
const better = (a, b) => worth(a) > worth(b);

function main() {
  const args = process.argv.slice(2);
  const w = args.indexOf('--wordnet');
  const files = args.filter((_, i) => w < 0 || (i !== w && i !== w + 1));
  const sources = loadSources(w >= 0 ? args[w + 1] : '/usr/share/wordnet');
  const cases = files.flatMap(readCases);
  const tried = new Map();
  const evaluate = (params) => {
    const key = JSON.stringify(params);
    if (!tried.has(key)) {
      const s = score(cases, lexiconOf(buildRecords(sources, params).records));
      tried.set(key, s);
      console.log(`${s.exact}/${cases.length} exact, ${s.unstored} unstored  ${key}`);
    }
    return tried.get(key);
  };
  let best = { ...DEFAULTS };
  let bestScore = evaluate(best);
  for (let changed = true; changed; ) {
    changed = false;
    for (const [name, values] of Object.entries(GRID)) {
      for (const value of values) {
        const params = { ...best, [name]: value };
        const s = evaluate(params);
        if (better(s, bestScore)) {
          best = params;
          bestScore = s;
          changed = true;
        }
      }
    }
  }
  console.log(`best: ${bestScore.exact}/${cases.length} exact, ${bestScore.unstored} unstored  ${JSON.stringify(best)}`);
}

main();
