#!/usr/bin/env node
'use strict';
// Cuts the statements of development files with a verbs.ia and reports
// the share cut exactly, the share of statements with a verb that are
// stored at all, and every miss.
//
//   node evaluate.js VERBS_IA CASES_FILE... [--quiet]

const { loadLexicon, rewriteDialogue, splitStatement, readCases } = require('./lib/splitter');

const USER = 'anna';

function show(cut) {
  return cut ? `${cut.subject} | ${cut.verb} | ${cut.object}` : 'not stored';
}

function evaluate(lexicon, file, quiet) {
  const cases = readCases(file);
  let exact = 0;
  let withVerb = 0;
  let stored = 0;
  for (const c of cases) {
    const got = splitStatement(rewriteDialogue(c.typed, USER), lexicon);
    const ok = c.expected === null ? got === null : got !== null && show(got) === show(c.expected);
    if (c.expected !== null) {
      withVerb++;
      if (got !== null) stored++;
    }
    if (ok) exact++;
    else if (!quiet) console.log(`  ${file}:${c.line}: ${c.typed.join(' ')}\n      want ${show(c.expected)}\n      got  ${show(got)}`);
  }
  const pct = (n, d) => ((100 * n) / d).toFixed(1);
  console.log(`${file}: exact ${exact}/${cases.length} (${pct(exact, cases.length)}%), stored ${stored}/${withVerb} (${pct(stored, withVerb)}%)`);
  return { exact, total: cases.length };
}

function main() {
  const args = process.argv.slice(2);
  const quiet = args.includes('--quiet');
  const [lexiconFile, ...files] = args.filter((a) => a !== '--quiet');
  const lexicon = loadLexicon(lexiconFile);
  for (const file of files) evaluate(lexicon, file, quiet);
}

main();
