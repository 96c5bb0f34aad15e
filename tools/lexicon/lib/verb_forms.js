'use strict';
// Builds the records of forms.ia, the table of verb forms and their base
// forms: every inflected form of every WordNet verb lemma that the
// generator makes for verbs.ia (lib/forms.js), with the lemma it is a form
// of, and the forms of "be", "have" and "do" that auxiliaries.txt lists.
//
// A record is a form and one of its base forms. A form of several lemmas
// (found: find and found; saw: see and saw) has a record for each, its own
// lemma included; a word that is only its own base form has none, since a
// word missing from the table is its own base. Contracted negatives
// ("isn't", "dont") and the modals are left out: they are their own base
// forms, so "isn't" never meets "is".

const { generateForms } = require('./forms');
const inflect = require('./inflect');

const MAX_WORD_BYTES = 19;
const END_MARKER = Buffer.from([0xa3, 0x24, 0x23, 0x65, 0x23, 0x24, 0xa3]);
const WORD = /^[a-z]+$/;

// The lemmas behind the auxiliaries of type 1 to 3 (be, have, do), and the
// auxiliary words that are their forms: WordNet's irregular forms (is, was,
// had, did) and the regular "-s" and "-ing" forms (does, being, having).
function auxiliaryRecords(wordnet, auxiliaries) {
  const listed = new Set(auxiliaries.map((r) => r.word));
  const lemmas = auxiliaries.filter((r) => r.type >= 1 && r.type <= 3 && wordnet.verbs.has(r.word)).map((r) => r.word);
  const records = [];
  for (const lemma of lemmas) {
    const irregular = wordnet.verbExceptions.byLemma.get(lemma) || [];
    const regular = [inflect.thirdPerson(lemma), inflect.presentParticiple(lemma, false)];
    for (const form of new Set([...irregular, ...regular])) {
      if (form !== lemma && listed.has(form)) records.push({ form, base: lemma });
    }
  }
  return records;
}

function formRecords(sources) {
  const { wordnet, tags, auxiliaries, overrides } = sources;
  const reserved = new Set(auxiliaries.map((r) => r.word));
  const forms = sources.forms || generateForms(wordnet, tags, reserved, overrides.alsoRegular);
  const records = auxiliaryRecords(wordnet, auxiliaries);
  for (const { word, readings } of forms.values()) {
    if (Buffer.byteLength(word) > MAX_WORD_BYTES || !WORD.test(word)) continue;
    const bases = [...new Set(readings.map((r) => r.lemma))];
    if (bases.length === 1 && bases[0] === word) continue;
    for (const base of bases) records.push({ form: word, base });
  }
  const key = (r) => `${r.form} ${r.base}`;
  records.sort((a, b) => (key(a) < key(b) ? -1 : key(a) > key(b) ? 1 : 0));
  return records;
}

function renderForms(records) {
  const lines = records.map((r) => `${r.form} ${r.base}\n`).join('');
  return Buffer.concat([Buffer.from(lines, 'utf8'), END_MARKER, Buffer.from('\n')]);
}

module.exports = { formRecords, renderForms };
