'use strict';
// Regular English verb inflection: the third person singular "-s", the
// regular past "-ed" and the "-ing" form, with their spelling rules.
// Irregular forms and most doubled consonants come from WordNet's
// exception list; these rules handle everything else.

const VOWELS = 'aeiou';

function isVowel(ch) {
  return VOWELS.includes(ch);
}

function isConsonant(ch) {
  return ch >= 'a' && ch <= 'z' && !isVowel(ch);
}

// One-syllable verbs ending in a single vowel and a single consonant double
// that consonant before "-ed" and "-ing" (stop, plan, hug). w, x and y are
// never doubled, and "qu" counts as a consonant (quiz, quit).
function doublesFinalConsonant(lemma) {
  const stem = lemma.startsWith('qu') ? lemma.slice(2) : lemma;
  return /^[^aeiou]*[aeiou][bcdfgklmnprstvz]$/.test(stem) && stem.length >= 2;
}

// cry -> cries, watch -> watches, go -> goes, love -> loves.
function thirdPerson(lemma) {
  if (/(s|x|z|ch|sh)$/.test(lemma)) return lemma + 'es';
  const last = lemma[lemma.length - 1];
  const before = lemma[lemma.length - 2];
  if (last === 'y' && isConsonant(before)) return lemma.slice(0, -1) + 'ies';
  if (last === 'o' && isConsonant(before)) return lemma + 'es';
  return lemma + 's';
}

// The letters a doubled final consonant adds: stop -> p, panic -> k.
function doubling(lemma) {
  const last = lemma[lemma.length - 1];
  return last === 'c' ? 'k' : last;
}

// love -> loved, cry -> cried, play -> played, stop -> stopped (when doubling).
function regularPast(lemma, doubled) {
  const last = lemma[lemma.length - 1];
  const before = lemma[lemma.length - 2];
  if (doubled) return lemma + doubling(lemma) + 'ed';
  if (last === 'e') return lemma + 'd';
  if (last === 'y' && isConsonant(before)) return lemma.slice(0, -1) + 'ied';
  return lemma + 'ed';
}

// make -> making, die -> dying, see -> seeing, dye -> dyeing, stop -> stopping.
function presentParticiple(lemma, doubled) {
  const last = lemma[lemma.length - 1];
  if (doubled) return lemma + doubling(lemma) + 'ing';
  if (lemma.endsWith('ie')) return lemma.slice(0, -2) + 'ying';
  if (last === 'e' && !/(ee|ye|oe)$/.test(lemma) && lemma.length > 2) {
    return lemma.slice(0, -1) + 'ing';
  }
  return lemma + 'ing';
}

module.exports = { doubling, doublesFinalConsonant, thirdPerson, regularPast, presentParticiple };
