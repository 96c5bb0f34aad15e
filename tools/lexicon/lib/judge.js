'use strict';
// Decides, for every generated surface word, how the lexicon lists it: not
// at all, with its own codes, or with `time` 4 (a subject word before the
// first verb of a statement, a verb after it). The choice is the one that
// cuts the most of the word's uses right, estimated from:
//
// - how often the word is a verb at all, mixed from two signals:
//   - lemma level (WordNet's tagged-sense counts): how often the verb
//     lemmas behind the word were seen as verbs, against how often the
//     noun, adjective and adverb lemmas the same word can belong to were
//     seen. Each lemma count is spread over its forms with a fixed share,
//     so "lives" weighs the third person of "live" against the plural of
//     "life";
//   - word level (en-lexicon's frequency-ordered tags): the tags of the
//     very word, weighted by rank, give the verb share of its uses;
//   the lemma-level one is trusted in proportion to how many tagged uses
//   stand behind it;
// - where its verb uses stand: a finite form (loves, went, we "dance")
//   opens the verb phrase, an infinitive, participle or "-ing" form mostly
//   follows another verb ("can dance", "has gone", "is dancing");
// - where its other uses stand: a noun is sometimes in the subject ("the
//   dance was fun") and more often after the verb ("we went to the dance");
//   an adjective mostly after the verb ("the paint is dry"); a bare plural
//   can even be the first word ("dogs bark"). Gerunds that the tagged texts
//   call nouns ("went fishing") and participles of feeling that are
//   adjectives ("was worried") are moved to where they stand in statements.
//
// See data/README.md for the reasoning and the codes.

const { ROLES } = require('./forms');
const { VERB_TAGS } = require('./wordtags');

const DEFAULTS = {
  lemmaWeight: 0.65, // weight of the lemma-level share against the word-level one
  evidence: 10, // tagged uses at which the lemma-level share gets half its weight
  thirdShare: 0.4, // share of a verb's uses in the third person "-s" form
  gerundShare: 0.8, // share of an "-ing" word's noun uses that are gerunds ("she loves dancing")
  feelingAdjective: 0.5, // share of the verb uses of a participle of feeling that are adjectives ("i was worried")
  tagDecay: 1.5, // the i-th most frequent word-level tag weighs 1 / i^tagDecay
  nameEvidence: 10, // tagged verb uses that keep a name-like base form (see isName)
  unstoredCost: 2, // a statement left unstored, counted in wrong cuts
  presentPrior: 0.5, // share of a base form's verb uses that are present tense (we dance), before its tags
  pastPrior: 0.5, // share of a regular "-ed" form's verb uses that are past tense, before its tags
  priorWeight: 1, // weight of those priors against the tags (a first-ranked tag weighs 1)
  nounInSubject: 0.35, // share of a singular noun's uses that stand before the verb
  pluralInSubject: 0.45, // the same for a plural noun
  barePlural: 0.3, // share of those plural subjects that open the statement without an article
  adjectiveInSubject: 0.15, // share of an adjective's uses that stand before the verb
};

// How the uses of a verb lemma divide among its forms.
// (The third person's share is a parameter: thirdShare.)
const VERB_SHARE = { base: 0.4, past: 0.22, pastParticiple: 0.32, participle: 0.1, ing: 0.14 };
// How the uses of a noun divide among singular and plural.
const NOUN_SINGULAR = 0.7;
const NOUN_PLURAL = 0.3;
// A participle of feeling counts as an adjective when its adjective uses
// are at least 1/FEELING_RATIO of its verb's uses.
const FEELING_RATIO = 8;
// Share of an adjective's uses in an irregular comparison form (better, worse).
const ADJ_COMPARED = 0.2;

// Word-level tags of the uses that are no verb, by where they stand.
const NOUN_TAGS = new Set(['NN']);
const PLURAL_TAGS = new Set(['NNS']);
const ADJECTIVE_TAGS = new Set(['JJ', 'JJR', 'JJS']);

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
  const readingMass = form.readings.map((r) => count(c.verb, r.lemma) * verbShare(r.role, params));
  const verbMass = readingMass.reduce((a, b) => a + b, 0);
  const w = form.word;
  const singularMass = wordnet.nouns.has(w) ? count(c.noun, w) * NOUN_SINGULAR : 0;
  let pluralMass = 0;
  for (const lemma of pluralOf(w, wordnet)) pluralMass += count(c.noun, lemma) * NOUN_PLURAL;
  let adjMass = wordnet.adjectives.has(w) ? count(c.adj, w) : 0;
  for (const lemma of wordnet.adjExceptions.byForm.get(w) || []) adjMass += count(c.adj, lemma) * ADJ_COMPARED;
  const advMass = wordnet.adverbs.has(w) ? count(c.adv, w) : 0;
  return { readingMass, verbMass, nounMass: singularMass + pluralMass, singularMass, pluralMass, adjMass, advMass };
}

// The weight of the i-th most frequent tag (from 0): 1, 1/2, 1/3, ... for
// a decay of 1; a larger decay trusts the first tags more.
const rankWeight = (i, params) => 1 / Math.pow(i + 1, params.tagDecay);

// Sum of the rank weights of the tags in `wanted`.
function tagWeight(tagList, wanted, params) {
  let sum = 0;
  tagList.forEach((tag, i) => {
    if (wanted.has(tag)) sum += rankWeight(i, params);
  });
  return sum;
}

// Verb share of a word's tags; -1 when the word is unknown.
function wordShare(tagList, params) {
  if (tagList === null || tagList.length === 0) return -1;
  const all = tagList.reduce((sum, _, i) => sum + rankWeight(i, params), 0);
  return tagWeight(tagList, VERB_TAGS, params) / all;
}

// Mixes a lemma-level and a word-level estimate of the same share; the
// lemma-level one counts for less when few tagged uses stand behind it.
function mix(lemmaLevel, wordLevel, total, params) {
  if (wordLevel < 0) return lemmaLevel;
  const trust = params.lemmaWeight * (total / (total + params.evidence));
  return (trust * lemmaLevel + (1 - params.lemmaWeight) * wordLevel) / (trust + 1 - params.lemmaWeight);
}

// Share of a reading's verb uses that open the verb phrase. A base form
// does when it is a present tense (VBP) rather than an infinitive (VB), a
// regular "-ed" form when it is a past tense (VBD) rather than a
// participle (VBN); the tags' weights are smoothed towards a prior, since
// the tag lists often miss the rarer use.
function finiteShare(role, tagList, params) {
  const smoothed = (finite, nonFinite, prior) =>
    (finite + params.priorWeight * prior) / (finite + nonFinite + params.priorWeight);
  const t = tagList || [];
  if (role === 'third' || role === 'past') return 1;
  if (role === 'participle' || role === 'ing') return 0;
  const weight = (tag) => tagWeight(t, new Set([tag]), params);
  if (role === 'base') return smoothed(weight('VBP'), weight('VB'), params.presentPrior);
  return smoothed(weight('VBD'), weight('VBN'), params.pastPrior);
}

// How a word's uses fall, as shares of all its uses: a verb opening the
// verb phrase (first), a verb after it (later), no verb before the verb
// (before, of which bare: the first word of the statement) and no verb
// after it (after).
function positions(form, m, verbUses, tagList, feeling, wordnet, params) {
  // A participle of a verb of feeling after "be" is an adjective that takes
  // "very" ("she was worried", "we were bored"); the tagged texts count it
  // as a verb.
  const felt = feeling ? verbUses * params.feelingAdjective : 0;
  const verb = verbUses - felt;
  // Readings weigh by their tagged verb uses; when none was seen, alike.
  const weights = m.verbMass > 0 ? m.readingMass : m.readingMass.map(() => 1);
  const total = weights.reduce((a, b) => a + b, 0);
  const finite = form.readings.reduce((sum, r, i) => sum + weights[i] * finiteShare(r.role, tagList, params), 0) / total;

  // What the other uses are: nouns, plurals, adjectives, anything else.
  const t = tagList || [];
  const wordKinds = [NOUN_TAGS, PLURAL_TAGS, ADJECTIVE_TAGS].map((kind) => tagWeight(t, kind, params));
  const wordOther = t.reduce((sum, tag, i) => sum + (VERB_TAGS.has(tag) ? 0 : rankWeight(i, params)), 0);
  const lemmaKinds = [m.singularMass, m.pluralMass, m.adjMass];
  const lemmaOther = m.singularMass + m.pluralMass + m.adjMass + m.advMass;
  const kinds = [0, 1, 2].map((k) => {
    const lemmaLevel = lemmaOther > 0 ? lemmaKinds[k] / lemmaOther : -1;
    const wordLevel = wordOther > 0 ? wordKinds[k] / wordOther : -1;
    if (lemmaLevel < 0 && wordLevel < 0) return k === 0 ? 1 : 0; // nothing known: say a noun
    if (lemmaLevel < 0) return wordLevel;
    return mix(lemmaLevel, wordLevel, lemmaOther, params);
  });
  let [noun, plural, adjective] = kinds;
  const rest = Math.max(0, 1 - noun - plural - adjective); // adverbs and the like
  // The tagged texts call many a gerund a noun ("went fishing", "likes
  // dancing"); in statements it is a verb after the first one. That holds
  // only for a noun that names the act of its verb, not for "evening".
  let gerund = 0;
  if (form.readings.every((r) => r.role === 'ing' && wordnet.nounFromVerb(form.word, r.lemma))) {
    gerund = (1 - verb) * noun * params.gerundShare;
    noun *= 1 - params.gerundShare;
  }
  const other = 1 - verbUses;
  return {
    first: verb * finite,
    later: verb * (1 - finite) + gerund,
    before: other * (noun * params.nounInSubject + plural * params.pluralInSubject + adjective * params.adjectiveInSubject),
    bare: other * plural * params.pluralInSubject * params.barePlural,
    after: other * (noun * (1 - params.nounInSubject) + plural * (1 - params.pluralInSubject) +
      adjective * (1 - params.adjectiveInSubject) + rest) + felt,
  };
}

// Expected wrong cuts per use of the word, for each way of listing it. A
// statement left unstored counts unstoredCost: its fact is lost whole.
//   out:     its verb uses are missed; a first verb leaves the statement
//            unstored.
//   codes:   listed with its own codes; its other uses are cut as verbs,
//            and a bare plural first word leaves the statement unstored.
//   subject: listed with time 4; its first-verb uses go to the subject,
//            which mostly leaves the statement without a verb, and its
//            other uses after the verb still join the verb phrase.
// A word whose own codes are time 4 ("-ing" forms, participles) has no
// third way: its codes are the subject listing.
function losses(p, ownTime, params) {
  const u = params.unstoredCost;
  const subject = u * p.first + u * p.bare + p.after;
  return {
    out: u * p.first + p.later,
    codes: ownTime === 4 ? subject : p.before - p.bare + u * p.bare + p.after,
    subject,
  };
}

// The codes of a word: `time` from its most used reading that is not a
// participle, if it has one (found: past of find before participle of
// find).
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

// A participle of a verb of feeling that the tagged texts also show as an
// adjective, not much less often than its verb (worried, bored, scared):
// "she was worried" is an adjective. Verbs that are as a rule said of the
// feeler and whose participle is seldom an adjective (hated, preferred)
// stay verbs.
function isFeelingParticiple(form, wordnet) {
  const adjective = count(wordnet.counts.adj, form.word);
  return form.readings.every(
    (r) =>
      ['pastParticiple', 'participle'].includes(r.role) &&
      wordnet.isEmotionVerb(r.lemma) &&
      adjective > 0 &&
      FEELING_RATIO * adjective >= count(wordnet.counts.verb, r.lemma),
  );
}

// The listing with the fewest expected wrong cuts: 'out', 'codes' or
// 'subject' (time 4); on a tie the earlier of these.
function choose(loss) {
  let best = 'out';
  for (const option of ['codes', 'subject']) if (loss[option] < loss[best]) best = option;
  return best;
}

function judge(form, sources, params) {
  const { wordnet, tags, spoken } = sources;
  const m = masses(form, wordnet, params);
  const total = m.verbMass + m.nounMass + m.adjMass + m.advMass;
  const lemmaShare = (m.verbMass + 0.5) / (total + 1);
  const tagList = tags.of(form.word);
  const ws = wordShare(tagList, params);
  const share = mix(lemmaShare, ws, total, params);
  const c = codes(form, wordnet, params);
  const feeling = isFeelingParticiple(form, wordnet);
  const p = positions(form, m, share, tagList, feeling, wordnet, params);
  const loss = losses(p, c.time, params);
  const name = isName(form, wordnet, tags, spoken, params);
  const choice = name ? 'out' : choose(loss);
  return {
    word: form.word,
    type: c.type,
    time: choice === 'subject' ? 4 : c.time,
    ownTime: c.time,
    readings: form.readings.map((r) => `${r.lemma}:${r.role}`).join(','),
    verbMass: m.verbMass,
    nounMass: m.nounMass,
    adjMass: m.adjMass,
    advMass: m.advMass,
    lemmaShare,
    wordShare: ws,
    share,
    positions: p,
    loss,
    name,
    choice,
    // Wrong cuts saved per use by listing the word as chosen.
    gain: loss.out - loss[choice],
    keep: choice !== 'out',
    cut: false,
  };
}

module.exports = { judge, choose, losses, isFeelingParticiple, DEFAULTS };
