#!/usr/bin/env node
'use strict';
// Builds the verb lexicon verbs.ia.
//
//   node generate.js [--wordnet DIR] [--out FILE] [--report FILE]
//
// The auxiliaries and modals come from auxiliaries.txt. Every other verb
// form is generated from WordNet's verb lemmas and irregular forms, judged
// by how often the surface word is used as a verb rather than as a noun,
// adjective or adverb, and ordered by how often it is used as a verb; see
// data/README.md for the reasoning and the codes. Without --out the file
// goes to standard output; --report writes every generated word with the
// figures behind its verdict, as tab-separated values.

const fs = require('fs');
const { loadSources, buildRecords, render, renderReport } = require('./lib/build');

function parseArgs(argv) {
  const args = { wordnet: '/usr/share/wordnet', out: null, report: null };
  for (let i = 0; i < argv.length; i += 2) {
    const [name, value] = [argv[i], argv[i + 1]];
    if (value === undefined) throw new Error(`${name} needs a value`);
    if (name === '--wordnet') args.wordnet = value;
    else if (name === '--out') args.out = value;
    else if (name === '--report') args.report = value;
    else throw new Error(`unknown argument ${name}`);
  }
  return args;
}

function main() {
  const args = parseArgs(process.argv.slice(2));
  const { records, judged } = buildRecords(loadSources(args.wordnet));
  const output = render(records);
  if (args.out) fs.writeFileSync(args.out, output);
  else process.stdout.write(output);
  if (args.report) fs.writeFileSync(args.report, renderReport(judged));
  process.stderr.write(`${records.length} records\n`);
}

main();
