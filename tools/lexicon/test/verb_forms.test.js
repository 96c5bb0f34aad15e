'use strict';
// The table of verb forms: which words it lists and the base forms it gives them.

const test = require('node:test');
const assert = require('node:assert');
const { loadSources } = require('../lib/build');
const { formRecords, renderForms } = require('../lib/verb_forms');

const records = formRecords(loadSources(process.env.WORDNET_DIR || '/usr/share/wordnet'));
const basesOf = new Map();
for (const { form, base } of records) {
  if (!basesOf.has(form)) basesOf.set(form, []);
  basesOf.get(form).push(base);
}

test('base forms of verb forms', () => {
  const cases = {
    likes: ['like'], liked: ['like'], sold: ['sell'], went: ['go'], gone: ['go'], studies: ['study'],
    stopped: ['stop'], travelled: ['travel'], traveled: ['travel'], making: ['make'], swum: ['swim'],
    is: ['be'], am: ['be'], were: ['be'], been: ['be'], being: ['be'], has: ['have'], had: ['have'],
    having: ['have'], does: ['do'], did: ['do'], done: ['do'], got: ['get'],
    found: ['find', 'found'], saw: ['saw', 'see'], lay: ['lay', 'lie'], left: ['leave'],
  };
  for (const [form, want] of Object.entries(cases)) assert.deepStrictEqual(basesOf.get(form), want, form);
});

test('words that are only their own base form, modals and negatives are left out', () => {
  for (const word of ['like', 'sell', 'go', 'be', 'have', 'do', 'can', 'could', 'might', 'will', "isn't", 'dont', 'cannot']) {
    assert.ok(!basesOf.has(word), word);
  }
});

test('no made-up regular forms', () => {
  for (const word of ['seed', 'goed', 'knowed', 'cutted', 'bes', 'haves', 'dos']) {
    assert.ok(!basesOf.get(word)?.some((b) => ['see', 'go', 'know', 'cut', 'be', 'have', 'do'].includes(b)), word);
  }
});

test('the file is sorted pairs of words closed by the end marker', () => {
  const bytes = renderForms(records);
  const marker = Buffer.from([0xa3, 0x24, 0x23, 0x65, 0x23, 0x24, 0xa3, 0x0a]);
  assert.ok(bytes.subarray(bytes.length - marker.length).equals(marker));
  const lines = bytes.subarray(0, bytes.length - marker.length).toString('utf8').split('\n').slice(0, -1);
  assert.strictEqual(lines.length, records.length);
  for (let i = 0; i < lines.length; i++) {
    assert.match(lines[i], /^[a-z]{1,19} [a-z]{1,19}$/);
    if (i > 0) assert.ok(lines[i - 1] < lines[i], `${lines[i - 1]} before ${lines[i]}`);
  }
});
