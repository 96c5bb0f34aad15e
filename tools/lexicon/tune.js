#!/usr/bin/env node
'use strict';
// Tries a grid of filter parameters against the tuning statements and
// prints the exact-cut share of each, best first. Only ever run it on the
// tuning set: the held-out set must stay unseen by the choice.
//
//   node tune.js CASES_FILE [--wordnet DIR]

const { loadSources, buildRecords } = require('./lib/build');
const { rewriteDialogue, splitStatement, readCases } = require('./lib/splitter');

function lexiconOf(records) {
  const lexicon = new Map();
  records.forEach((r, i) => {
    if (!lexicon.has(r.word)) lexicon.set(r.word, { type: r.type, time: r.time, position: i + 1 });
  });
  return lexicon;
}

function score(cases, lexicon) {
  let exact = 0;
  for (const c of cases) {
    const got = splitStatement(rewriteDialogue(c.typed, 'anna'), lexicon);
    const e = c.expected;
    if (e === null ? got === null : got && got.subject === e.subject && got.verb === e.verb && got.object === e.object) exact++;
  }
  return exact;
}

function main() {
  const args = process.argv.slice(2);
  const file = args[0];
  const w = args.indexOf('--wordnet');
  const sources = loadSources(w >= 0 ? args[w + 1] : '/usr/share/wordnet');
  const cases = readCases(file);
  const results = [];
  for (const lemmaWeight of [0.35, 0.5, 0.65]) {
    for (const evidence of [1, 5]) {
      for (const threshold of [0.3, 0.35, 0.4, 0.45]) {
        for (const nonFiniteThreshold of [0.35, 0.4, 0.45, 0.5]) {
          for (const thirdShare of [0.2, 0.3]) {
            const params = { lemmaWeight, evidence, threshold, nonFiniteThreshold, thirdShare };
            const { records } = buildRecords(sources, params);
            results.push({ params, exact: score(cases, lexiconOf(records)) });
          }
        }
      }
    }
  }
  results.sort((a, b) => b.exact - a.exact);
  for (const r of results) console.log(`${r.exact}/${cases.length}  ${JSON.stringify(r.params)}`);
}

main();
