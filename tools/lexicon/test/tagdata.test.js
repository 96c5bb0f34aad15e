'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { ruleLine, negativeTag } = require('../lib/tagdata');

test('a rule is written with its arguments, dashes for the rest and its check', () => {
  const cases = [
    [['NNS', 'VBZ', 'PREVTAG', ['NN'], true], 'NNS VBZ PREVTAG NN - - check'],
    [['VB', 'JJ', 'PREVBIGRAM', ['JJ', 'CC'], false], 'VB JJ PREVBIGRAM JJ CC - -'],
    [['IN', 'RP', 'WDPREVTAG', ['up', 'VB'], false], 'IN RP WDPREVTAG up VB - -'],
    [['NN', 'JJ', 'END', [], false], 'NN JJ END - - - -'],
  ];
  for (const [args, want] of cases) assert.strictEqual(ruleLine(...args), want);
});

test('a rule the program could not read has no line', () => {
  const cases = [
    ['XX', 'NN', 'PREVTAG', ['DT']],            // unknown tag changed
    ['NN', 'VB', 'NOSUCHTEMPLATE', ['DT']],     // unknown template
    ['NN', 'VB', 'PREVTAG', ['dog']],           // a word where a tag belongs
    ['NN', 'VB', 'PREVTAG', ['DT', 'NN']],      // too many arguments
    ['NN', 'VB', 'PREVWD', ['a'.repeat(20)]],   // a word longer than a word holds
    ['NN', 'VB', 'PREVWD', ['two words']],      // white space inside a word
  ];
  for (const args of cases) assert.strictEqual(ruleLine(...args, false), null, args.join(' '));
});

test('a contracted negative takes the tag of its positive form', () => {
  const cases = [
    ["can't", 4, 2, 'MD'], ['wont', 4, 2, 'MD'], ["didn't", 3, 1, 'VBD'], ["wasn’t", 1, 1, 'VBD'],
    ["doesn't", 3, 0, 'VBZ'], ['isnt', 1, 0, 'VBZ'], ["hasn't", 2, 0, 'VBZ'], ["don't", 3, 0, 'VBP'],
    ["aren't", 1, 0, 'VBP'], ['havent', 2, 0, 'VBP'],
  ];
  for (const [word, type, time, want] of cases) assert.strictEqual(negativeTag(word, type, time), want, word);
});
