/*
 * Checks the line protocol used with the office bridge. An escaped field holds no raw tab or
 * newline and unescapes back unchanged. parseLine splits only at unescaped tabs, drops a trailing
 * '\r' and returns no value for a bad backslash sequence. Replies are a single line: a status,
 * then escaped key=value fields.
 */
#include "Protocol.h"

#include <gtest/gtest.h>

namespace {

using office::escapeField;
using office::parseLine;
using office::unescapeField;

TEST(OfficeProtocol, FieldsSurviveEscapingWhateverTheyHold)
{
    // The cases put backslashes before 't' and 'n', so a literal backslash-t in the text must stay
    // distinct from an escaped tab.
    for (const std::string field :
         {"", "plain", "a\tb", "line\nbreak", "back\\slash", "\\t literally", "\\\\\t\n\\n", "/tmp/a folder/ä ü.doc"}) {
        const auto escaped = escapeField(field);
        EXPECT_EQ(escaped.find_first_of("\t\n"), std::string::npos) << field;
        EXPECT_EQ(unescapeField(escaped), field);
    }
}

TEST(OfficeProtocol, LinesSplitAtTabsOnly)
{
    EXPECT_EQ(parseLine("open\t/tmp/x\\ty.doc"), (std::vector<std::string>{"open", "/tmp/x\ty.doc"}));
    // The trailing '\r' is dropped, so lines ending in CRLF parse the same as lines ending in LF.
    EXPECT_EQ(parseLine("apply\taccept\r"), (std::vector<std::string>{"apply", "accept"}));
    EXPECT_EQ(parseLine("text"), (std::vector<std::string>{"text"}));
    EXPECT_EQ(parseLine("a\t\tb"), (std::vector<std::string>{"a", "", "b"}));
}

TEST(OfficeProtocol, BadEscapesAreRefused)
{
    // A backslash before 'd' or 'q', or one at the very end, is not an accepted escape, so a raw
    // Windows-style path is refused rather than read with a guess.
    for (const char* line : {"open\tC:\\dir", "trailing\\", "x\\q"})
        EXPECT_FALSE(parseLine(line).has_value()) << line;
}

TEST(OfficeProtocol, RepliesAreOneLine)
{
    EXPECT_EQ(office::okReply(), "ok\n");
    // Fields keep the order given, and values are escaped like fields, so the newline and tab in
    // "a\nb\tc" keep the reply on one line.
    EXPECT_EQ(office::okReply({{"changes", "3"}, {"text", "a\nb\tc"}}), "ok\tchanges=3\ttext=a\\nb\\tc\n");
    EXPECT_EQ(office::errorReply("it is\nbroken"), "error\tit is\\nbroken\n");
}

} // namespace
