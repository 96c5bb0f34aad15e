#!/usr/bin/env node
'use strict';
// Builds tags.ia, the part-of-speech data of the cut by grammar: the words of
// en-lexicon with their tags and the contextual rules of en-pos and
// tag-rules.txt (see lib/tagdata.js and data/README.md).
//
//   node tags.js [--wordnet DIR] [--out FILE]
//
// Without --out the file goes to standard output.

const fs = require('fs');
const { renderTags } = require('./lib/tagdata');

function main() {
  const argv = process.argv.slice(2);
  let out = null;
  let wordnet = '/usr/share/wordnet';
  for (let i = 0; i < argv.length; i += 2) {
    if (argv[i] === '--out' && argv[i + 1] !== undefined) out = argv[i + 1];
    else if (argv[i] === '--wordnet' && argv[i + 1] !== undefined) wordnet = argv[i + 1];
    else throw new Error(`unknown argument ${argv[i]}`);
  }
  const { bytes, words, rules } = renderTags(__dirname, wordnet);
  if (out) fs.writeFileSync(out, bytes);
  else process.stdout.write(bytes);
  process.stderr.write(`${words} words, ${rules} rules\n`);
}

main();
