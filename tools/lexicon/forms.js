#!/usr/bin/env node
'use strict';
// Builds forms.ia, the table of verb forms and their base forms.
//
//   node forms.js [--wordnet DIR] [--out FILE]
//
// Every form of every WordNet verb lemma that the lexicon generator makes,
// with the lemma it is a form of; see lib/verb_forms.js and data/README.md.
// Without --out the file goes to standard output.

const fs = require('fs');
const { loadSources } = require('./lib/build');
const { formRecords, renderForms } = require('./lib/verb_forms');

function parseArgs(argv) {
  const args = { wordnet: '/usr/share/wordnet', out: null };
  for (let i = 0; i < argv.length; i += 2) {
    const [name, value] = [argv[i], argv[i + 1]];
    if (value === undefined) throw new Error(`${name} needs a value`);
    if (name === '--wordnet') args.wordnet = value;
    else if (name === '--out') args.out = value;
    else throw new Error(`unknown argument ${name}`);
  }
  return args;
}

function main() {
  const args = parseArgs(process.argv.slice(2));
  const records = formRecords(loadSources(args.wordnet));
  const output = renderForms(records);
  if (args.out) fs.writeFileSync(args.out, output);
  else process.stdout.write(output);
  process.stderr.write(`${records.length} records\n`);
}

main();
