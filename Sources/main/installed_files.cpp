// The installed data files: found from /proc/self/exe, which names the executable
// with every symbolic link resolved, so the path climbs from the real bin directory.
#include "main/installed_files.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "analysis/verb_forms.h"
#include "analysis/verb_lexicon.h"
#include "io/data_files.h"
#include "io/file_names.h"
#include "main/build_info.h"
#include "natural/word_tagger.h"

// Computes where the installed data files lie and records the paths in installed_verbs_file,
// installed_forms_file and installed_tags_file. Each choose function stores its path first, then
// asks the matching _to_read function whether a file can be read; when none can, path_to_keep
// selects one of two messages. Missing data is reported on standard error and never ends the run
// here.
std::string installed_data_path(const char* name) {
    std::error_code error;
    // With the error_code overload a failed read throws nothing: it sets `error` and gives an
    // empty path, which the next statement turns into the configured directory.
    std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    std::filesystem::path directory = error || executable.empty()
                                          ? std::filesystem::path(FACTCHAT_DATA_DIRECTORY)
                                          : executable.parent_path() / FACTCHAT_DATA_FROM_BINARY;
    // The ".." parts are folded in the text alone, without touching the disk, so the file need not
    // exist. For example /opt/bin/../share/verbs.ia becomes /opt/share/verbs.ia. This is sound
    // because the executable's path has its links resolved already.
    return (directory / name).lexically_normal().string();
}

std::string installed_lexicon_path() {
    return installed_data_path(kVerbsFile);
}

void choose_lexicon() {
    installed_verbs_file = installed_lexicon_path();
    if (verbs_file_to_read() != nullptr) return;
    if (path_to_keep(kVerbsFile)) {
        std::fprintf(stderr,
                     "factchat: cannot read verbs.ia, the verb lexicon, so no statement can be "
                     "learnt; replace it with a readable one\n");
    } else {
        std::fprintf(stderr,
                     "factchat: no verb lexicon (verbs.ia here, or %s), so no statement can be "
                     "learnt; copy data/verbs.ia of the sources here, or install factchat\n",
                     installed_verbs_file.c_str());
    }
}

void choose_verb_forms(bool warn) {
    installed_forms_file = installed_data_path(kFormsFile);
    // The path above is set even without `warn`; only the check, whose sole use here is the
    // message, is then skipped.
    if (!warn || forms_file_to_read() != nullptr) return;
    if (path_to_keep(kFormsFile)) {
        std::fprintf(stderr,
                     "factchat: cannot read forms.ia, the table of verb forms, so questions meet "
                     "verbs only in the forms typed; replace it with a readable one\n");
    } else {
        std::fprintf(stderr,
                     "factchat: no table of verb forms (forms.ia here, or %s), so questions meet "
                     "verbs only in the forms typed; copy data/forms.ia of the sources here, or "
                     "install factchat\n",
                     installed_forms_file.c_str());
    }
}

bool choose_tags(bool warn) {
    installed_tags_file = installed_data_path(kTagsFile);
    // Checked whatever `warn` is, because the caller needs the answer as well as the message.
    if (tags_file_to_read() != nullptr) return true;
    if (!warn) return false;
    if (path_to_keep(kTagsFile)) {
        std::fprintf(stderr,
                     "factchat: cannot read tags.ia, the part-of-speech data, so statements are "
                     "cut at their first listed verb, as without --natural; replace it with a "
                     "readable one\n");
    } else {
        std::fprintf(stderr,
                     "factchat: no part-of-speech data (tags.ia here, or %s), so statements are "
                     "cut at their first listed verb, as without --natural; copy data/tags.ia of "
                     "the sources here, or install factchat\n",
                     installed_tags_file.c_str());
    }
    return false;
}
