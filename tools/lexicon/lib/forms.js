'use strict';
// Generates every inflected form of every WordNet verb lemma: base, third
// person "-s", past, past participle and "-ing", each tagged with the role
// it plays. A surface word can have several readings (found: past of find,
// base of found); they are gathered under the word.

const inflect = require('./inflect');

const WORD = /^[a-z]+$/;

// Roles, with the `time` code each gives (see data/README.md).
const ROLES = {
  base: 0, // love, go: present, infinitive, imperative
  third: 0, // loves, goes
  past: 1, // went, saw: past tense only
  pastParticiple: 1, // loved, made: past tense and past participle alike
  participle: 4, // gone, eaten: past participle that is never a past tense
  ing: 4, // loving, going
};

function hasTag(tags, wanted) {
  return tags !== null && tags.some((t) => wanted.includes(t));
}

// Sorts WordNet's irregular forms of a lemma into "-ing", "-s" and
// past-like forms (past tense or past participle; the exception list does
// not say which).
function splitExceptions(lemma, exceptions, tags) {
  const ing = [];
  const third = [];
  const pastLike = [];
  for (const form of exceptions) {
    if (!WORD.test(form) || form === lemma) continue;
    const t = tags.of(form);
    if (form.endsWith('ing')) ing.push(form);
    else if (form.endsWith('s') && !hasTag(t, ['VBD', 'VBN'])) third.push(form);
    else pastLike.push(form);
  }
  return { ing, third, pastLike };
}

// Does the lemma double its final consonant (stop -> stopped, travel ->
// travelled)? WordNet's exceptions list the doubled forms of most such
// verbs; a one-syllable verb missing from them follows the usual rule.
function doubles(lemma, exceptions, split) {
  const extra = inflect.doubling(lemma); // stop -> stopped, panic -> panicked
  const doubled = [lemma + extra + 'ed', lemma + extra + 'ing'];
  if (exceptions.some((f) => doubled.includes(f))) return true;
  if (split.pastLike.length === 0 && split.ing.length === 0) return inflect.doublesFinalConsonant(lemma);
  return false;
}

function syllables(word) {
  return (word.match(/[aeiouy]+/g) || []).length;
}

// British doubling of a final unstressed "l" (travelled, cancelled) has an
// undoubled American twin (traveled, canceled).
function hasUndoubledTwin(lemma, doubled) {
  return doubled && lemma.endsWith('l') && syllables(lemma) >= 2;
}

// Irregular verbs whose only irregular forms are "-t" twins of a regular
// past (dreamt, burnt, spelt) or participles in "-n" (shown, sewn, swollen)
// also take, or need, the regular past (dreamed, showed). A vowel-changing
// verb (see: saw, seen) does not: "seed" is no form of "see".
function takesRegularPast(lemma, irregular) {
  const tTwin = (f) => f.endsWith('t') && lemma.startsWith(f.slice(0, -1));
  const nParticiple = (f) => f.endsWith('n');
  return irregular.every(tTwin) || irregular.every(nParticiple);
}

// The past-like forms of a lemma with, for each, whether it is a past
// tense, a past participle or both. A form the word-level tags list as VBD
// counts as a past tense, even when VBN comes first: putting a real past
// tense into the subject (time 4) would make "john lost his keys"
// unstorable, while the opposite mistake costs little.
//
// Regular forms are checked against the word-level tags, but these list
// misspellings such as "droped" and "sayed" too, so a regular form beside
// WordNet's irregular ones is taken only where the rules above or the
// override list (alsoRegular) say the verb has one.
function pastForms(lemma, split, doubled, tags, alsoRegular) {
  const irregular = split.pastLike;
  const attested = (form) => hasTag(tags.of(form), ['VBD', 'VBN']);
  const candidates = [...irregular];
  const regular = inflect.regularPast(lemma, doubled);
  const undoubled = inflect.regularPast(lemma, false);
  if (irregular.length === 0) {
    // A regular form nobody has seen is trusted only for a verb whose base
    // form is not itself used as a past (cut, hurt, spread): that rules out
    // "cutted" and "hurted".
    const unknown = tags.of(regular) === null && !hasTag(tags.of(lemma), ['VBD', 'VBN']);
    if (attested(regular) || unknown) candidates.push(regular);
  } else if (!candidates.includes(regular)) {
    if (alsoRegular.has(lemma) || (attested(regular) && takesRegularPast(lemma, irregular))) candidates.push(regular);
  }
  if (hasUndoubledTwin(lemma, doubled) && attested(undoubled) && !candidates.includes(undoubled)) {
    candidates.push(undoubled);
  }
  // A regular "-ed" form is past tense and participle alike, whatever the
  // tags say ("ironed" is tagged as a participle only).
  const forms = candidates.map((word) => {
    if (word === regular || word === undoubled) return { word, past: true, participle: true };
    const t = tags.of(word);
    return { word, past: hasTag(t, ['VBD']), participle: hasTag(t, ['VBN']) };
  });
  const anyPast = forms.some((f) => f.past);
  const anyParticiple = forms.some((f) => f.participle);
  for (const f of forms) {
    if (!f.past && !f.participle) {
      // Not tagged either way: the only form, or the one the tags miss.
      if (!anyPast) f.past = true;
      else f.participle = true;
    }
  }
  if (!anyParticiple) for (const f of forms) if (f.past) f.participle = true;
  return forms;
}

function ingForms(lemma, split, doubled, tags) {
  const forms = split.ing.length > 0 ? [...split.ing] : [inflect.presentParticiple(lemma, doubled)];
  const undoubled = inflect.presentParticiple(lemma, false);
  if (hasUndoubledTwin(lemma, doubled) && hasTag(tags.of(undoubled), ['VBG']) && !forms.includes(undoubled)) {
    forms.push(undoubled); // traveling beside travelling
  }
  return forms;
}

// Map from surface word to { word, readings: [{ lemma, role }] }.
function generateForms(wordnet, tags, reserved, alsoRegular) {
  const forms = new Map();
  const add = (word, lemma, role) => {
    if (reserved.has(word) || !WORD.test(word)) return;
    if (!forms.has(word)) forms.set(word, { word, readings: [] });
    const readings = forms.get(word).readings;
    if (!readings.some((r) => r.lemma === lemma && r.role === role)) readings.push({ lemma, role });
  };
  // The auxiliaries and modals are written out by hand; WordNet's verbs of
  // the same spelling (to will, to can) would only add wrong forms.
  const lemmas = [...wordnet.verbs.keys()].filter((l) => WORD.test(l) && !reserved.has(l)).sort();
  for (const lemma of lemmas) {
    const exceptions = wordnet.verbExceptions.byLemma.get(lemma) || [];
    const split = splitExceptions(lemma, exceptions, tags);
    const doubled = doubles(lemma, exceptions, split);
    add(lemma, lemma, 'base');
    for (const word of split.third.length ? split.third : [inflect.thirdPerson(lemma)]) add(word, lemma, 'third');
    for (const f of pastForms(lemma, split, doubled, tags, alsoRegular)) add(f.word, lemma, f.past ? (f.participle ? 'pastParticiple' : 'past') : 'participle');
    for (const word of ingForms(lemma, split, doubled, tags)) add(word, lemma, 'ing');
  }
  return forms;
}

module.exports = { generateForms, ROLES };
