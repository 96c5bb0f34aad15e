'use strict';
// Builds the records of verbs.ia from the sources: loadSources() reads
// everything once, buildRecords() judges and orders the generated forms
// for a set of parameters, render() gives the bytes of the file.

const fs = require('fs');
const path = require('path');
const { loadWordNet } = require('./wordnet');
const { loadWordTags } = require('./wordtags');
const { loadSpokenCounts } = require('./frequency');
const { generateForms } = require('./forms');
const { judge, DEFAULTS } = require('./judge');

const MAX_RECORDS = 9999;
const MAX_WORD_BYTES = 19;
const END_MARKER = Buffer.from([0xa3, 0x24, 0x23, 0x65, 0x23, 0x24, 0xa3]);
const TOOL_DIR = path.join(__dirname, '..');

function contentLines(file) {
  return fs
    .readFileSync(file, 'utf8')
    .split('\n')
    .map((raw) => ({ raw, line: raw.replace(/#.*/, '').trim() }))
    .filter((l) => l.line);
}

// Lines of "word type time".
function readAuxiliaries(file) {
  return contentLines(file).map(({ line }) => {
    const [word, type, time] = line.split(/\s+/);
    return { word, type: Number(type), time: Number(time) };
  });
}

// Lines of "keep WORD", "drop WORD", "subject WORD" or "regular LEMMA";
// the reason follows as a comment.
function readOverrides(file) {
  const verdicts = new Map();
  const alsoRegular = new Set();
  for (const { raw, line } of contentLines(file)) {
    const [action, word, extra] = line.split(/\s+/);
    if (!['keep', 'drop', 'subject', 'regular'].includes(action) || !word || extra) throw new Error(`bad override line: ${raw}`);
    if (action === 'regular') alsoRegular.add(word);
    else verdicts.set(word, action);
  }
  return { verdicts, alsoRegular };
}

function loadSources(wordnetDir) {
  const wordnet = loadWordNet(wordnetDir);
  const tags = loadWordTags();
  const spoken = loadSpokenCounts();
  const auxiliaries = readAuxiliaries(path.join(TOOL_DIR, 'auxiliaries.txt'));
  const overrides = readOverrides(path.join(TOOL_DIR, 'overrides.txt'));
  const reserved = new Set(auxiliaries.map((r) => r.word));
  const forms = generateForms(wordnet, tags, reserved, overrides.alsoRegular);
  for (const word of overrides.verdicts.keys()) {
    if (!forms.has(word)) throw new Error(`override for a word that is not generated: ${word}`);
  }
  for (const lemma of overrides.alsoRegular) {
    if (!wordnet.verbs.has(lemma)) throw new Error(`override for a lemma that is not a WordNet verb: ${lemma}`);
  }
  return { wordnet, tags, spoken, auxiliaries, overrides, forms };
}

// Puts an override's listing in place of the judged one.
function overrule(verdict, override) {
  const choice = { keep: 'codes', drop: 'out', subject: 'subject' }[override];
  verdict.choice = choice;
  verdict.keep = choice !== 'out';
  verdict.time = choice === 'subject' ? 4 : verdict.ownTime;
  verdict.gain = verdict.loss.out - verdict.loss[choice];
}

function buildRecords(sources, overrideParams = {}) {
  const { auxiliaries, overrides, forms } = sources;
  const params = { ...DEFAULTS, ...overrideParams };
  const judged = [];
  for (const form of forms.values()) {
    if (Buffer.byteLength(form.word) > MAX_WORD_BYTES) continue;
    const verdict = judge(form, sources, params);
    const override = overrides.verdicts.get(form.word) || '';
    if (override) overrule(verdict, override);
    verdict.override = override;
    verdict.spoken = sources.spoken.of(form.word);
    verdict.rank = verdict.spoken * verdict.gain;
    judged.push(verdict);
  }
  // Words the override list keeps first, so that want of room never drops
  // them; then most wrong cuts saved first: spoken frequency times the wrong
  // cuts a use saves; words the spoken corpus lacks by their uses as verbs
  // in WordNet's tagged texts; then alphabetically, so that the order never
  // depends on the order of the input files. Only so many fit, so the order
  // also decides which words are left out for want of room.
  const forced = (v) => (v.override && v.keep ? 1 : 0);
  const kept = judged.filter((v) => v.keep);
  kept.sort(
    (a, b) => forced(b) - forced(a) || b.rank - a.rank || b.verbMass - a.verbMass || (a.word < b.word ? -1 : a.word > b.word ? 1 : 0),
  );
  const room = MAX_RECORDS - auxiliaries.length;
  for (const v of kept.slice(room)) v.cut = true;
  return { records: auxiliaries.concat(kept.slice(0, room)), judged };
}

function render(records) {
  const lines = records.map((r) => `${r.word} ${r.type} ${r.time}\n`).join('');
  return Buffer.concat([Buffer.from(lines, 'utf8'), END_MARKER, Buffer.from('\n')]);
}

function renderReport(judged) {
  const columns = [
    'word', 'choice', 'time', 'cut', 'name', 'override', 'readings', 'verb', 'noun', 'adj', 'adv', 'lemma_share', 'word_share',
    'share', 'first', 'later', 'before', 'bare', 'after', 'loss_out', 'loss_codes', 'loss_subject', 'spoken',
  ];
  const f = (x) => x.toFixed(3);
  const rows = judged
    .slice()
    .sort((a, b) => (a.word < b.word ? -1 : a.word > b.word ? 1 : 0))
    .map((v) =>
      [
        v.word, v.choice, v.time, v.cut ? 1 : 0, v.name ? 1 : 0, v.override, v.readings, v.verbMass.toFixed(2), v.nounMass.toFixed(2),
        v.adjMass.toFixed(2), v.advMass.toFixed(2), f(v.lemmaShare), v.wordShare < 0 ? '' : f(v.wordShare), f(v.share),
        f(v.positions.first), f(v.positions.later), f(v.positions.before), f(v.positions.bare), f(v.positions.after),
        f(v.loss.out), f(v.loss.codes), f(v.loss.subject), v.spoken,
      ].join('\t'),
    );
  return columns.join('\t') + '\n' + rows.join('\n') + '\n';
}

module.exports = { loadSources, buildRecords, render, renderReport, DEFAULTS, MAX_RECORDS };
