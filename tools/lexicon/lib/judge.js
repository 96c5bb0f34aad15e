'use strict';
// Decides whether a generated surface word is used mainly as a verb, from
// two signals:
//
// - lemma level (WordNet's tagged-sense counts): how often the verb lemmas
//   behind the word were seen as verbs, against how often the noun,
//   adjective and adverb lemmas the same word can belong to were seen.
//   Each lemma count is spread over its forms with a fixed share, so
//   "lives" weighs the third person of "live" against the plural of "life".
// - word level (en-lexicon's frequency-ordered tags): the tags of the very
//   word, weighted 1, 1/2, 1/3, ... by rank, give the verb share of its uses.
//
// The two shares are mixed; the lemma-level one is trusted in proportion to
// how many tagged uses stand behind it. A word is kept when the mixed share
// reaches a threshold.

const { ROLES } = require('./forms');
const { VERB_TAGS } = require('./wordtags');

const DEFAULTS = {
  lemmaWeight: 0.65, // weight of the lemma-level share against the word-level one
  evidence: 5, // tagged uses at which the lemma-level share gets half its weight
  threshold: 0.4, // keep a word that can be a finite verb if its mixed verb share is at least this
  nonFiniteThreshold: 0.4, // the same for a word that is only an "-ing" form or a participle
  thirdShare: 0.3, // share of a verb's uses in the third person "-s" form
  nameEvidence: 10, // tagged verb uses that keep a name-like base form (see isName)
};

// How the uses of a verb lemma divide among its forms.
// (The third person's share is a parameter: thirdShare.)
const VERB_SHARE = { base: 0.4, past: 0.22, pastParticiple: 0.32, participle: 0.1, ing: 0.14 };
// How the uses of a noun divide among singular and plural.
const NOUN_SINGULAR = 0.7;
const NOUN_PLURAL = 0.3;
// Share of an adjective's uses in an irregular comparison form (better, worse).
const ADJ_COMPARED = 0.2;

function count(map, lemma) {
  return map.get(lemma) || 0;
}

// The noun lemmas the word can be a plural of (regular or irregular).
function pluralOf(word, wordnet) {
  const lemmas = new Set(wordnet.nounExceptions.byForm.get(word) || []);
  const rules = [
    [/s$/, ''],
    [/(s|x|z|ch|sh)es$/, '$1'],
    [/ies$/, 'y'],
    [/men$/, 'man'],
  ];
  for (const [pattern, replacement] of rules) {
    if (pattern.test(word)) lemmas.add(word.replace(pattern, replacement));
  }
  lemmas.delete(word);
  return [...lemmas].filter((l) => wordnet.nouns.has(l));
}

function verbShare(role, params) {
  return role === 'third' ? params.thirdShare : VERB_SHARE[role];
}

function masses(form, wordnet, params) {
  const c = wordnet.counts;
  let verbMass = 0;
  for (const r of form.readings) verbMass += count(c.verb, r.lemma) * verbShare(r.role, params);
  const w = form.word;
  let nounMass = wordnet.nouns.has(w) ? count(c.noun, w) * NOUN_SINGULAR : 0;
  for (const lemma of pluralOf(w, wordnet)) nounMass += count(c.noun, lemma) * NOUN_PLURAL;
  let adjMass = wordnet.adjectives.has(w) ? count(c.adj, w) : 0;
  for (const lemma of wordnet.adjExceptions.byForm.get(w) || []) adjMass += count(c.adj, lemma) * ADJ_COMPARED;
  const advMass = wordnet.adverbs.has(w) ? count(c.adv, w) : 0;
  return { verbMass, nounMass, adjMass, advMass };
}

// Verb share of a word's tags, weighting the i-th most frequent tag 1/i;
// -1 when the word is unknown.
function wordShare(tagList) {
  if (tagList === null || tagList.length === 0) return -1;
  let verb = 0;
  let all = 0;
  tagList.forEach((tag, i) => {
    const weight = 1 / (i + 1);
    all += weight;
    if (VERB_TAGS.has(tag)) verb += weight;
  });
  return verb / all;
}

// The codes of a word: `time` from its most used reading that is not a
// participle, if it has one (found: past of find before participle of
// find), so a word that can be a finite verb never gets time 4.
function codes(form, wordnet, params) {
  const byUse = form.readings
    .map((r) => ({ ...r, uses: count(wordnet.counts.verb, r.lemma) * verbShare(r.role, params) }))
    .sort((a, b) => b.uses - a.uses);
  const finite = byUse.find((r) => ROLES[r.role] !== 4);
  const chosen = finite || byUse[0];
  return { type: 5, time: ROLES[chosen.role], lemma: chosen.lemma, role: chosen.role };
}

// A base form that in speech is mostly a capitalised proper noun (harry,
// josh, nick, pierce) and that the tagged texts seldom show as a verb. Such
// a word typed in lower case is nearly always the name, and listed as a
// verb it would make every statement that starts with the name unstorable.
// Verbs seen often enough stay (miss, mark, grant).
function isName(form, wordnet, tags, spoken, params) {
  if (!form.readings.every((r) => r.role === 'base')) return false;
  if (!spoken.mostlyCapitalised(form.word) || !tags.capitalisedIsName(form.word)) return false;
  const uses = form.readings.reduce((sum, r) => sum + count(wordnet.counts.verb, r.lemma), 0);
  return uses < params.nameEvidence;
}

function judge(form, wordnet, tags, spoken, params) {
  const m = masses(form, wordnet, params);
  const total = m.verbMass + m.nounMass + m.adjMass + m.advMass;
  const lemmaShare = (m.verbMass + 0.5) / (total + 1);
  const ws = wordShare(tags.of(form.word));
  const trust = params.lemmaWeight * (total / (total + params.evidence));
  let share;
  if (ws < 0) share = lemmaShare;
  else share = (trust * lemmaShare + (1 - params.lemmaWeight) * ws) / (trust + 1 - params.lemmaWeight);
  const c = codes(form, wordnet, params);
  const verdict = {
    word: form.word,
    type: c.type,
    time: c.time,
    readings: form.readings.map((r) => `${r.lemma}:${r.role}`).join(','),
    ...m,
    lemmaShare,
    wordShare: ws,
    share,
    name: isName(form, wordnet, tags, spoken, params),
    keep: false,
    cut: false,
  };
  verdict.keep = !verdict.name && share >= (c.time === 4 ? params.nonFiniteThreshold : params.threshold);
  return verdict;
}

module.exports = { judge, DEFAULTS };
