// Inputs that the fuzz targets found to break an invariant, replayed as whole runs.
// Each fixture is placed as the data file its target fuzzes; a run that loads it
// and says bye must end with status 1, and the files it saves must be taken as
// whole by the next run and come out of it byte for byte the same.
#include <gtest/gtest.h>

#include <string>

#include "support/test_support.h"

namespace {

struct Finding {
    const char* fixture;  // under tests/data/fuzz/
    const char* placed_as;
    const char* session;  // the console input of the first run
    const char* why;      // what went wrong before the fix
};

const Finding kFindings[] = {
    {"load_memory/nul_word", "memory.ia", "anna bye .\n",
     "a word starting with NUL was saved as an empty line and lost on the next load"},
    {"load_rules/nul_keys", "spdans.ia", "anna bye .\n",
     "keys made of NUL bytes were saved as empty lines and lost on the next load"},
    {"text_reader/nul_subject", "notes.txt", "anna read a file . notes.txt bye .\n",
     "a NUL byte read from a text file became an empty subject word"},
};

TEST(FuzzRegression, SavedFilesSurviveTheNextRunUnchanged) {
    const char* const kDataFiles[] = {"memory.ia", "commands.ia", "spdans.ia"};
    for (const Finding& finding : kFindings) {
        SCOPED_TRACE(finding.fixture);
        ScratchDirectory scratch;
        std::string fixture =
            read_file(std::string(FACTCHAT_SOURCE_DIR) + "/tests/data/fuzz/" + finding.fixture);
        ASSERT_FALSE(fixture.empty());
        write_file("verbs.ia", kTestVerbs);
        write_file(finding.placed_as, fixture);

        int status = 0;
        converse(finding.session, &status);
        EXPECT_EQ(status, 1);
        std::string saved[3];
        for (int i = 0; i < 3; ++i) {
            saved[i] = read_file(kDataFiles[i]);
            std::remove((std::string(kDataFiles[i]) + ".bak").c_str());
        }

        converse("anna bye .\n", &status);
        EXPECT_EQ(status, 1);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(read_file(kDataFiles[i]), saved[i])
                << kDataFiles[i] << ": " << finding.why << "\n"
                << visible(saved[i]);
            EXPECT_FALSE(file_exists(std::string(kDataFiles[i]) + ".bak"))
                << kDataFiles[i] << " was taken as damaged: " << finding.why;
        }
    }
}

}  // namespace
