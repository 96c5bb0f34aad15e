// The prompt the line editor is given for the text already on the current line:
// what a terminal would show stays, and nothing can put the editor's idea of the
// cursor out of step with the screen or stop it from decoding the prompt.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "io/line_editor.h"

namespace {

// Bytes outside printable ASCII as \xNN, so that a failure shows them.
std::string shown(const std::string& bytes) {
    std::string text;
    for (unsigned char byte : bytes) {
        if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
            text += static_cast<char>(byte);
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", byte);
            text += escape;
        }
    }
    return text;
}

const char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD

TEST(EditorPrompt, KeepsWhatTheTerminalShowsAndBracketsControls) {
    struct Case {
        std::string line;
        std::string want;  // '|' stands for the literal byte
    };
    const Case cases[] = {
        {">>", ">>"},
        {"Your name:", "Your name:"},
        {"", ""},
        {"zo\xC3\xAB \xE2\x82\xAC >>", "zo\xC3\xAB \xE2\x82\xAC >>"},  // UTF-8 kept
        {"a\tb", "a       b"},
        {"\xC3\xAB\tx", "\xC3\xAB       x"},   // a tab stop counts characters
        {"12345678\tx", "12345678        x"},  // a tab at a stop moves a whole stop
        {"\xA3"
         "friend",
         std::string(kReplacement) + "friend"},        // no UTF-8: U+FFFD
        {"ab\xC3", std::string("ab") + kReplacement},  // a sequence cut short
        {"\xED\xA0\x80!", std::string(kReplacement) + kReplacement + kReplacement + "!"},
        {"a\x1B[1;31mb>>", "a|\x1B[1;31m|b>>"},  // an escape sequence taken whole
        {"a\x1B]0;title\x07>", "a|\x1B]0;title\x07|>"},
        {"a\x1B]0;t\x1B\\>", "a|\x1B]0;t\x1B\\|>"},
        {"\x1B"
         "7x",
         "|\x1B"
         "7|x"},
        {">>\x1B[0m", ">|\x1B[0m|>"},  // no visible character after it
        {"\x07>", "|\x07|>"},
        {"\xC2\x9B>", "|\xC2\x9B|>"},  // a C1 control
        {"\x1B[0m", ""},               // nothing visible at all
        {std::string("a\0b\1c", 5), "abc"},
    };
    for (const Case& c : cases) {
        std::string want = c.want;
        for (char& byte : want) {
            if (byte == '|') byte = '\1';
        }
        EXPECT_EQ(shown(editor_prompt_text(c.line, '\1', true)), shown(want)) << shown(c.line);
    }
}

TEST(EditorPrompt, OutsideUtf8OnlyPrintableAsciiAndControlsPass) {
    EXPECT_EQ(editor_prompt_text("zo\xC3\xAB\xA3>>", '\1', false),
              "zo?"
              "?>>");
    EXPECT_EQ(editor_prompt_text("a\x1B[1mb", '\1', false), "a\1\x1B[1m\1b");
}

}  // namespace
