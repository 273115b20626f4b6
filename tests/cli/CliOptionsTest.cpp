// Reading corvanel-batch's command line.
#include "cli/CliOptions.h"

#include <gtest/gtest.h>

namespace {

using Args = std::vector<std::string>;

// The second argument is the jobs value used when --jobs is absent, here 4. Options may come
// before or after paths, as "--name value" or "--name=value". After "--", every word is a path.
// Only the first word is the mode, so a later "accept" is a path.
TEST(CliOptions, ReadsValidCommandLines)
{
    struct Case
    {
        const char* name;
        Args args;
        revisions::Mode mode;
        bool turnOff;
        std::optional<std::string> extension;
        unsigned jobs;
        std::string output;
        Args paths;
    };
    const Case cases[] = {
        {"minimal accept",
         {"accept", "--output", "out", "a.docx"},
         revisions::Mode::Accept,
         false,
         {},
         4,
         "out",
         {"a.docx"}},
        {"reject with everything",
         {"reject", "--turn-off-tracking", "--ext", "docm", "--jobs", "2", "--output", "o", "d", "a.docx"},
         revisions::Mode::Reject,
         true,
         "docm",
         2,
         "o",
         {"d", "a.docx"}},
        {"options after paths and with =",
         {"accept", "a.docx", "--output=o", "--jobs=1", "b.docx"},
         revisions::Mode::Accept,
         false,
         {},
         1,
         "o",
         {"a.docx", "b.docx"}},
        {"-- ends the options",
         {"accept", "--output", "o", "--", "--odd.docx"},
         revisions::Mode::Accept,
         false,
         {},
         4,
         "o",
         {"--odd.docx"}},
        {"a path named accept",
         {"accept", "--output", "o", "accept"},
         revisions::Mode::Accept,
         false,
         {},
         4,
         "o",
         {"accept"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto parsed = cli::ParseCommandLine(c.args, 4);
        // get_if gives null when the parse produced a UsageError or an InfoRequest, and ASSERT
        // then ends this case.
        const auto* options = std::get_if<cli::CliOptions>(&parsed);
        ASSERT_NE(options, nullptr);
        EXPECT_EQ(options->mode, c.mode);
        EXPECT_EQ(options->turnOffTracking, c.turnOff);
        EXPECT_EQ(options->extension, c.extension);
        EXPECT_EQ(options->jobs, c.jobs);
        EXPECT_EQ(options->outputFolder, c.output);
        EXPECT_EQ(options->paths, c.paths);
    }
}

TEST(CliOptions, ReadsTheRemovalsEachOnItsOwn)
{
    // Each removal flag sets only its own field, wherever it stands among the paths. Here the jobs
    // default passed is 1.
    const struct
    {
        Args args;
        bool comments, personal;
    } cases[] = {
        {{"accept", "--output", "o", "a.docx"}, false, false},
        {{"accept", "--remove-comments", "--output", "o", "a.docx"}, true, false},
        {{"reject", "a.docx", "--remove-personal-info", "--output", "o"}, false, true},
        {{"accept", "--remove-personal-info", "--remove-comments", "--output", "o", "a.docx"}, true, true},
    };
    for (const auto& c : cases) {
        const auto parsed = cli::ParseCommandLine(c.args, 1);
        const auto* options = std::get_if<cli::CliOptions>(&parsed);
        ASSERT_NE(options, nullptr);
        EXPECT_EQ(options->removals.comments, c.comments);
        EXPECT_EQ(options->removals.personalInformation, c.personal);
        EXPECT_EQ(options->paths, Args{"a.docx"});
    }
}

TEST(CliOptions, RefusesBadCommandLinesWithAReason)
{
    struct Case
    {
        const char* name;
        Args args;
        const char* mentions;
    };
    // Each refusal must name what is wrong: the bad word itself ("approve", "--fast", "2x") or the
    // option concerned. Zero and negative jobs are refused, an empty "--ext=" is refused, and a
    // trailing --output with no value is refused.
    const Case cases[] = {
        {"nothing", {}, "accept or reject"},
        {"unknown mode", {"approve", "--output", "o", "a.docx"}, "approve"},
        {"no output", {"accept", "a.docx"}, "--output"},
        {"no paths", {"accept", "--output", "o"}, "document or folder"},
        {"unknown option", {"accept", "--fast", "--output", "o", "a.docx"}, "--fast"},
        {"missing value", {"accept", "a.docx", "--output"}, "--output"},
        {"zero jobs", {"accept", "--jobs", "0", "--output", "o", "a.docx"}, "--jobs"},
        {"jobs not a number", {"accept", "--jobs", "2x", "--output", "o", "a.docx"}, "2x"},
        {"negative jobs", {"accept", "--jobs", "-1", "--output", "o", "a.docx"}, "--jobs"},
        {"empty extension", {"accept", "--ext=", "--output", "o", "a.docx"}, "--ext"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto parsed = cli::ParseCommandLine(c.args, 4);
        const auto* error = std::get_if<cli::UsageError>(&parsed);
        ASSERT_NE(error, nullptr);
        EXPECT_NE(error->message.find(c.mentions), std::string::npos) << error->message;
    }
}

TEST(CliOptions, ReadsInspect)
{
    // inspect needs no --output and accepts --json, --strict, --ext and --jobs. accept and reject
    // both parse as Command::Clean.
    const auto plain = std::get<cli::CliOptions>(cli::ParseCommandLine({"inspect", "a.docx", "d"}, 4));
    EXPECT_EQ(plain.command, cli::Command::Inspect);
    EXPECT_FALSE(plain.json);
    EXPECT_FALSE(plain.strict);
    EXPECT_EQ(plain.paths, (Args{"a.docx", "d"}));
    const auto all = std::get<cli::CliOptions>(
        cli::ParseCommandLine({"inspect", "--json", "--strict", "--ext=docm", "--jobs", "2", "d"}, 4));
    EXPECT_TRUE(all.json);
    EXPECT_TRUE(all.strict);
    EXPECT_EQ(all.extension, "docm");
    EXPECT_EQ(all.jobs, 2U);
    EXPECT_EQ(std::get<cli::CliOptions>(cli::ParseCommandLine({"accept", "--output", "o", "a"}, 4)).command,
              cli::Command::Clean);
    struct Case
    {
        Args args;
        const char* mentions;
    };
    // Options of the other command are refused by name: inspect refuses --output and
    // --turn-off-tracking, and the clean modes refuse --json and --strict.
    for (const Case& c : {Case{{"inspect"}, "document or folder"}, Case{{"inspect", "--output", "o", "a"}, "--output"},
                          Case{{"inspect", "--turn-off-tracking", "a"}, "--turn-off-tracking"},
                          Case{{"accept", "--json", "--output", "o", "a"}, "--json"},
                          Case{{"reject", "--strict", "--output", "o", "a"}, "--strict"}}) {
        const auto parsed = cli::ParseCommandLine(c.args, 4);
        const auto* error = std::get_if<cli::UsageError>(&parsed);
        ASSERT_NE(error, nullptr) << c.mentions;
        EXPECT_NE(error->message.find(c.mentions), std::string::npos) << error->message;
    }
}

TEST(CliOptions, HelpAndVersionWinOverEverythingElse)
{
    // -h, --help and --version give an InfoRequest even with an unknown mode or extra words after
    // them.
    EXPECT_EQ(std::get<cli::InfoRequest>(cli::ParseCommandLine({"--help"}, 1)), cli::InfoRequest::Help);
    EXPECT_EQ(std::get<cli::InfoRequest>(cli::ParseCommandLine({"approve", "-h"}, 1)), cli::InfoRequest::Help);
    EXPECT_EQ(std::get<cli::InfoRequest>(cli::ParseCommandLine({"--version", "x"}, 1)), cli::InfoRequest::Version);
}

} // namespace
