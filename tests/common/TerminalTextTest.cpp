// File names and messages made safe for a terminal.
#include "common/TerminalText.h"

#include <gtest/gtest.h>

namespace {

TEST(TerminalText, QuotesOnlyNamesATerminalWouldActOnAsLsDoes)
{
    struct Case
    {
        const char* name;
        std::string raw;
        std::string quoted;
    };
    // Printable, well-formed text, spaces and apostrophes included, comes back unchanged.
    // Otherwise the name is cut into single-quoted runs and $'...' runs, in which control
    // characters, DEL and bytes outside well-formed UTF-8 become C or octal escapes. An apostrophe
    // inside quoting becomes '\''.
    const Case cases[] = {
        {"plain", "report.docx", "report.docx"},
        {"spaces and quotes stay", "it's a report.docx", "it's a report.docx"},
        {"valid UTF-8 stays", "r\xC3\xA9sum\xC3\xA9 \xE2\x82\xAC.docx", "r\xC3\xA9sum\xC3\xA9 \xE2\x82\xAC.docx"},
        {"newline", "a\nb.docx", "'a'$'\\n''b.docx'"},
        {"escape sequence", "\x1B[31mred.docx", "$'\\033''[31mred.docx'"},
        {"control characters together", "a\t\r.docx", "'a'$'\\t\\r''.docx'"},
        {"delete", "a\x7F.docx", "'a'$'\\177''.docx'"},
        {"C1 control (CSI)",
         "a\xC2\x9B"
         "2J.docx",
         "'a'$'\\302\\233''2J.docx'"},
        {"byte that is not UTF-8", "a\xFF.docx", "'a'$'\\377''.docx'"},
        {"cut-off sequence at the end", "a\xE2\x82", "'a'$'\\342\\202'"},
        {"overlong encoding", "\xC0\xAF.docx", "$'\\300\\257''.docx'"},
        {"surrogate", "\xED\xA0\x80", "$'\\355\\240\\200'"},
        {"quote beside a newline", "it's\n", "'it'\\''s'$'\\n'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(common::QuotedForTerminal(c.raw), c.quoted);
    }
}

TEST(TerminalText, EscapesWhatIsLeftInAMessage)
{
    // Nothing is quoted here. ESC becomes \033, BEL becomes \a, a stray byte becomes its octal
    // escape, and the surrounding text stays.
    EXPECT_EQ(common::EscapedForTerminal("cannot save \x1B]0;title\x07 here\xFF: No space left"),
              "cannot save \\033]0;title\\a here\\377: No space left");
    // Well-formed multi-byte UTF-8 passes through unchanged.
    EXPECT_EQ(common::EscapedForTerminal("caf\xC3\xA9"), "caf\xC3\xA9");
}

} // namespace
