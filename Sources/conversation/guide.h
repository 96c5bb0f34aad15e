// Guide: for a person at a terminal, short notes on what the program did with what
// they typed, a prompt while the input waits on a line with none, and the progress
// of a long reading. A note is a line of its own. When the line the output is on is
// still empty it is printed at once; otherwise it waits until the next line is read
// and then goes before that line's text (such as ">>"), so it never splits a line of
// the dialogue and every prompt keeps its place. Notes are dim and marked, or only
// marked, and cut at blanks to the terminal's width. Nothing here is called unless
// guide_on is set: without it the dialogue prints, learns and saves exactly what it
// does with it, minus the notes.
#pragma once

#include <cstdint>
#include <string>

#include "memory/fact_tree.h"

struct Input;
struct RuleNode;
struct Word;

// Whether notes are given. Call sites test it before calling anything below but
// guide_look_from_environment, start_guide and stop_guide.
extern bool guide_on;

enum GuideLook {
    kGuideDim,    // notes dim (SGR 2) and marked; the progress bar redrawn with escapes
    kGuidePlain,  // notes marked only and no escape sequence anywhere
};

// The look the environment asks for: plain when TERM is unset, empty or "dumb", or
// when NO_COLOR is set to a non-empty value; else dim.
GuideLook guide_look_from_environment();

// Turns notes on in `look` for the console output, which must track its current
// line (the line editor's output does), forgetting what an earlier run noted (the
// once-per-run hint). stop_guide turns them off and drops notes not yet shown.
void start_guide(GuideLook look);
void stop_guide();

// The text every note starts with, after the escape that dims it.
extern const char kGuideMark[];
// The prompt shown on a line that the dialogue leaves without one.
extern const char kGuideContinuation[];

// The banner, wrapped to the terminal's width at word boundaries (never before a
// ".", "," or "?" that belongs to the word before it).
void guide_print_banner(const char* banner);
// The note after the banner: what notes are and how to go without them.
void guide_introduce();

// The conversation loop owes its prompt ">>": at a terminal it is printed when the
// next line is read, not after each sentence, so that a line of several sentences
// gets one prompt (see guide_before_line).
void guide_owe_prompt();

// The loop appended `word`, as typed, to the sentence.
void guide_word_typed(const char* word);

// For the line editor, just before each line is read: shows the notes waiting, and
// the prompt for what is asked (console_asking). For a sentence: ">>" when the
// sentence is empty, else the continuation prompt, each once a line; a note when the
// open sentence ends in a word with an attached ".", "," or "?", when it is a lone
// "quit", "exit" or "bye", and after an empty line. At the name and file-name
// prompts an empty line gets the prompt again; while a rule is taught, a line that
// leaves it open gets the continuation prompt.
void guide_before_line();

// Ctrl-C dropped the line being typed and `sentence` (still holding the words of
// earlier lines): say so. Call before the sentence is emptied.
void guide_sentence_interrupted();
// Ctrl-C at the name prompt: the name is asked again.
void guide_name_interrupted();
// The name prompt read the word `name` and then `rest` on the same line, which holds
// more words: a name is one word, and it is asked again.
void guide_name_not_one_word(const char* name, const std::string& rest);
// The input ended before a name was typed: nothing was read or saved.
void guide_ended_before_name();

// Statements. guide_keep_typed copies the sentence as typed (after a link opening
// was taken off), before persons are rewritten, so that the notes use the person's
// own words. guide_not_learnt explains, from the sentence and split lists just after
// a statement split that gave 0, why nothing was stored ("help" gets a short help,
// and "good"/"bad" with no current fact what they would act on); `have_current`
// tells whether there is a current fact. guide_learnt tells the fact stored, new or
// already known, and for a link the fact it was linked to.
enum GuideLink { kGuideNoLink, kGuideSoLink, kGuideThatIsWhyLink };
void guide_keep_typed();
void guide_not_learnt(bool have_current);
void guide_learnt(const FactRef& fact, bool is_new, GuideLink link, const FactRef& previous);

// The same for a statement cut by its grammar, which gives a fact per clause: each
// fact stored, in order, whether it was new, and the fact it was linked to as
// following from it (`reason`, all null for none) by a "so" inside the sentence.
// One fact alone, not linked inside, gets the note of guide_learnt. guide_not_cut
// explains a statement that gave no fact, as guide_not_learnt does.
struct LearntFact {
    FactRef fact;
    bool is_new;
    FactRef reason;
};
void guide_learnt_facts(const LearntFact* facts, size_t count, GuideLink link,
                        const FactRef& previous);
void guide_not_cut(bool have_current);

// What a question asked of the memory: the three parts it was cut into, whether the
// second try with subject and object exchanged ran, and whether either try found a
// fact. The parts are read only; a reading of its own may fill it in the same way.
struct AskedQuestion {
    const Word* subject;
    const Word* verb;
    const Word* object;
    bool exchanged;
    bool found;
};
// The note after a question: how it was asked ("asked: _ | is | happy", and the
// exchanged try when it ran); when nothing was found, that no stored fact shares two
// of the parts, with at most three facts that share one and a question that finds
// each (through the tree's index, so at no cost that grows with the memory), and,
// once a run, how questions match.
void guide_question_answered(const AskedQuestion& asked);
// A question (typed as first set by guide_keep_typed) too short to cut: "help" gets a
// short help, "why" with no current fact what it would act on.
void guide_not_understood(bool have_current);
// `command` ("good .", "bad .", "why ?", "and so ?" or "!") was typed with no current
// fact: what it acts on, and that nothing has been talked about yet.
void guide_nothing_talked_about(const char* command);
// Without --natural, after "I don't know": a fact that reading the question as
// English (--natural) would have found.
void guide_english_would_find(const FactRef& fact);

// The current fact: a judgement (1 good, 2 bad), and a walk of why (`why` true) or
// so links from `before`, after which `current` is the fact reached.
void guide_judged(const FactRef& fact, int32_t good);
void guide_walked(bool why, const FactRef& before, const FactRef& current);
// "!" printed the current fact's numbers: the same, readably, with the facts that
// its link numbers stand for.
void guide_fact_details(const FactRef& fact);
// "^": lists the memory, stopping within a line at Ctrl-C, which a note tells with
// how far the listing got; says so when nothing is known, and the first time a run
// lists facts, what the columns mean.
void guide_list_memory();
// Ctrl-C stopped the special command that was run.
void guide_command_interrupted();

// Teaching: `rule` was just taught (a special command when `command`), or Ctrl-C
// dropped the rule being taught.
void guide_taught(const RuleNode* rule, bool command);
void guide_teaching_interrupted();

// Reading a text file, named `name`. guide_reading_cancelled: Ctrl-C at the
// file-name prompt. guide_not_read: the file cannot be opened. Between
// guide_begin_reading (the file is open) and guide_end_reading: guide_copying is
// told after each block of the first pass and gives false when Ctrl-C asks to stop;
// guide_watch_learning makes the second pass's input `work` show progress and end
// early at Ctrl-C. A bar on one line shows the progress once the reading has taken
// about half a second; it is cleared at the end, where one note sums up the reading.
struct TextCounts;
void guide_reading_cancelled();
void guide_not_read(const char* name, const char* reason);
void guide_begin_reading(const char* name);
bool guide_copying();
void guide_watch_learning(Input& work);
void guide_end_reading(const TextCounts& counts);

// Shut-down: guide_before_shut_down counts what is about to be saved (and tells of
// an unfinished sentence dropped); guide_after_shut_down tells whether all of it was
// saved (`saved`: the data files), and where, and names `also_unsaved`, another file
// that could not be saved, when it is not null.
void guide_before_shut_down();
void guide_after_shut_down(bool saved, const char* also_unsaved);
