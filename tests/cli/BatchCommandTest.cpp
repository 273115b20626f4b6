// The command line's batch in process: progress on a terminal and documents that feed each other.
#include "cli/BatchCommand.h"

#include "support/DocxBuilder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Wraps the text in one paragraph with a single run, so a check can find that text in
// word/document.xml.
std::string paragraph(const std::string& text)
{
    return "<w:p><w:r><w:t>" + text + "</w:t></w:r></w:p>";
}

// Off a terminal nothing goes to err. On a terminal, each document gets "\r\033[K" (back to line
// start, erase the line) and then "[n/total] percent Processing: name", and a final "\r\033[K"
// clears the line. The second name holds ESC and is printed shell-quoted as $'\033'.
TEST(BatchCommand, ShowsAProgressLineOnlyOnATerminal)
{
    testsupport::TempDir temp;
    cli::CliOptions options;
    options.outputFolder = (temp.path() / "out").string();
    fs::create_directories(options.outputFolder);
    // A name holding an escape sequence is quoted, so the terminal never acts on it.
    options.paths = {testsupport::DocxBuilder().write(temp.path(), "a.docx"),
                     testsupport::DocxBuilder().write(temp.path(), "b\x1B[2J.docx")};
    for (const bool terminal : {false, true}) {
        SCOPED_TRACE(terminal);
        engine::NativeAutomation automation;
        std::ostringstream err;
        // Both passes write into the same output folder, so the second pass must also finish with
        // kAllSaved while replacing the first pass's outputs.
        EXPECT_EQ(cli::RunBatchCommand(options, automation, err, terminal), cli::kAllSaved);
        const std::string expected =
            terminal
                ? "\r\033[K[1/2] 50% Processing: a.docx\r\033[K[2/2] 100% Processing: 'b'$'\\033''[2J.docx'\r\033[K"
                : "";
        EXPECT_EQ(err.str(), expected);
    }
}

TEST(BatchCommand, KnowsWhenAnOutputIsALaterInput)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> documents;
        bool feeds;
    };
    // With "/out/" as the output folder, each document's output is /out/ plus its name. It feeds a
    // later input when that path is listed after it. "/in/a.docx" then "/out/a.docx" feeds, but
    // the reverse order does not, because the output comes after its reader. The same
    // "/out/a.docx" listed twice feeds, because the first output would replace the second before
    // it is read.
    const Case cases[] = {
        {"distinct folders", {"/in/a.docx", "/in/b.docx"}, false},
        {"output replaces its own source", {"/out/a.docx", "/in/b.docx"}, false},
        {"output is a later input", {"/in/a.docx", "/out/a.docx"}, true},
        {"output is an earlier input", {"/out/a.docx", "/in/a.docx"}, false},
        {"same source twice in the output folder", {"/out/a.docx", "/out/a.docx"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cli::OutputsFeedLaterInputs(c.documents, "/out/"), c.feeds);
    }
}

// Both documents map to the one output out/x.docx, even with four jobs. If the second already
// exists, the first is refused with kSomeNotSaved and the message, and "second" stays. If it does
// not exist, the first output creates it and the second document is read afterwards, so all are
// saved and "first" remains.
TEST(BatchCommand, AnOutputNeverReplacesALaterDocumentButFeedsOneNotYetThere)
{
    struct Case
    {
        const char* name;
        bool laterExists;
        int status;
        const char* kept;
    };
    const Case cases[] = {
        // The first output would replace the second document before it is read: the first is not saved.
        {"later document exists", true, cli::kSomeNotSaved, "second"},
        // The second document is the first one's output, as one document after the other makes it.
        {"later document is the earlier output", false, cli::kAllSaved, "first"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir temp;
        const fs::path out = temp.path() / "out";
        fs::create_directories(out);
        fs::create_directories(temp.path() / "in");
        cli::CliOptions options;
        options.jobs = 4;
        options.outputFolder = out.string();
        options.paths = {
            testsupport::DocxBuilder().body(paragraph("first")).write(temp.path() / "in", "x.docx"),
            c.laterExists ? testsupport::DocxBuilder().body(paragraph("second")).write(out, "x.docx")
                          : (out / "x.docx").string(),
        };
        engine::NativeAutomation automation;
        std::ostringstream err;
        EXPECT_EQ(cli::RunBatchCommand(options, automation, err, false), c.status);
        if (c.laterExists)
            EXPECT_EQ(err.str(), "corvanel-batch: " + options.paths[0] + ": The document cannot be saved as \"" +
                                     options.paths[1] + "\": it would replace \"" + options.paths[1] +
                                     "\", a document of this batch, which is left as it is.\n");
        else
            EXPECT_EQ(err.str(), "");
        EXPECT_NE(testsupport::ReadPackagePart((out / "x.docx").string(), "word/document.xml").find(c.kept),
                  std::string::npos);
        // Exactly one entry in the output folder, so no temporary or extra file was left behind.
        EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 1);
    }
}

// The stop callback returns true once a.docx exists. With one job, only a.docx can be saved; with
// three, some unbroken start of the list is.
TEST(BatchCommand, AStopKeepsTheOutputsOfAnUnbrokenStartOfTheList)
{
    const std::vector<std::string> names = {"a.docx", "b.docx", "c.docx", "d.docx", "e.docx"};
    for (const unsigned jobs : {1u, 3u}) {
        SCOPED_TRACE(jobs);
        testsupport::TempDir temp;
        const fs::path out = temp.path() / "out";
        fs::create_directories(out);
        cli::CliOptions options;
        options.jobs = jobs;
        options.outputFolder = out.string();
        for (const auto& name : names)
            options.paths.push_back(testsupport::DocxBuilder().write(temp.path(), name));
        engine::NativeAutomation automation;
        std::ostringstream err;
        // Stop as soon as the first output is in place.
        const int status =
            cli::RunBatchCommand(options, automation, err, false, [&] { return fs::exists(out / "a.docx"); });
        std::vector<std::string> saved;
        for (const auto& entry : fs::directory_iterator(out))
            saved.push_back(entry.path().filename().string());
        std::sort(saved.begin(), saved.end());
        ASSERT_FALSE(saved.empty());
        // Whatever the scheduling: no temporary file is left, and the outputs are the list's first ones.
        EXPECT_EQ(saved, std::vector<std::string>(names.begin(), names.begin() + saved.size()));
        if (jobs == 1) {
            EXPECT_EQ(saved, std::vector<std::string>{"a.docx"});
        }
        if (saved.size() < names.size()) {
            EXPECT_EQ(status, cli::kInterrupted);
            // The count is the number of documents not saved. For example, one saved output gives
            // "interrupted: 4 of 5".
            EXPECT_NE(err.str().find("interrupted: " + std::to_string(names.size() - saved.size()) + " of 5"),
                      std::string::npos)
                << err.str();
        }
    }
}

} // namespace
