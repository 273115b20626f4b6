// corvanel-batch end to end: the built program run as a child process over documents made in the test.
#include "BatchProgram.h"
#include "revisions/TrackedDocuments.h"
#include "support/DocxBuilder.h"
#include "support/FakeBridge.h"
#include "support/TempDir.h"
#include "support/Unprivileged.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

// Sets NAME=VALUE entries in the child before the program starts.
std::function<bool()> withEnvironment(const std::vector<std::string>& entries)
{
    // The entries are captured by copy, so the lambda can run after the vector is gone. Each entry
    // is split at its first '=', so a value may itself contain '='. For example,
    // "PATH=/nonexistent" sets PATH to "/nonexistent", replacing any inherited value.
    return [entries] {
        for (const auto& entry : entries) {
            const auto equals = entry.find('=');
            // The first failing setenv stops the loop and returns false. Entries set before it
            // stay set.
            if (::setenv(entry.substr(0, equals).c_str(), entry.substr(equals + 1).c_str(), 1) != 0)
                return false;
        }
        // An empty list sets nothing and reports success.
        return true;
    };
}

// Returns bare file names, not paths, from one level of the folder only. An empty folder gives an
// empty vector.
std::vector<std::string> filesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Sorted so that comparisons with the expected name lists do not depend on the order the
    // directory iterator yields.
    std::sort(names.begin(), names.end());
    return names;
}

// Every refused invocation must exit with 2, name the problem on stderr, print nothing on stdout
// and write nothing into the output folder.
TEST(CorvanelBatch, RefusesToRunWithTheReasonOnStderr)
{
    testsupport::TempDir temp;
    const fs::path empty = temp.path() / "empty";
    const fs::path out = temp.path() / "out";
    fs::create_directories(empty);
    fs::create_directories(out);
    // The text file leaves the folder with no document in it, and also gives a regular file to
    // pass where a folder is expected.
    std::ofstream(empty / "notes.txt") << "not a document";
    struct Case
    {
        const char* name;
        Args args;
        int status;
        const char* mentions;
    };
    // The fourth field is a fragment the stderr text must contain. The "a.docx" inputs are never
    // created, so these runs must stop before any document is opened. The case with both a missing
    // output and an empty input expects "no documents", which fixes that check as coming first.
    const Case cases[] = {
        {"no arguments", {}, 2, "--help"},
        {"unknown option", {"accept", "--speed", "--output", out, "a.docx"}, 2, "--speed"},
        {"bad job count", {"reject", "--jobs", "0", "--output", out, "a.docx"}, 2, "--jobs"},
        {"folder without documents", {"accept", "--output", out, empty}, 2, "no documents"},
        {"no documents comes before the folder check",
         {"accept", "--output", temp.file("gone"), empty},
         2,
         "no documents"},
        {"missing output folder",
         {"accept", "--output", temp.file("gone"), temp.file("a.docx")},
         2,
         "output folder does not exist"},
        {"output folder is a file",
         {"accept", "--output", (empty / "notes.txt").string(), temp.file("a.docx")},
         2,
         "output folder does not exist"},
    };
    // SCOPED_TRACE tags each failing expectation with the case name, since all cases share one
    // loop.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = testsupport::RunBatchProgram(c.args, temp.path().string());
        EXPECT_EQ(result.status, c.status);
        EXPECT_NE(result.err.find(c.mentions), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "");
        // The same folder is checked after every case, so any stray write from an earlier case
        // would also show up here.
        EXPECT_EQ(filesIn(out), std::vector<std::string>{});
    }
}

TEST(CorvanelBatch, AnswersHelpAndVersionOnStdout)
{
    testsupport::TempDir temp;
    const auto help = testsupport::RunBatchProgram({"--help"}, temp.path().string());
    EXPECT_EQ(help.status, 0);
    // rfind with position 0 is a prefix test: it returns 0 only when the help text starts with the
    // usage line.
    EXPECT_EQ(help.out.rfind("Usage: corvanel-batch accept|reject", 0), 0u) << help.out;
    EXPECT_EQ(help.err, "");
    const auto version = testsupport::RunBatchProgram({"--version"}, temp.path().string());
    EXPECT_EQ(version.status, 0);
    // The expected text is built by literal concatenation with the CORVANEL_VERSION macro, so the
    // program must print exactly that name, version and one newline.
    EXPECT_EQ(version.out, "corvanel-batch " CORVANEL_VERSION "\n");
}

// One unreadable file and one that does not exist must each give exactly one stderr line, in
// argument order, with both one and two jobs. The run exits with 1 and saves nothing.
TEST(CorvanelBatch, DocumentsThatCannotBeReadAreReportedOneLineEach)
{
    testsupport::TempDir temp;
    const fs::path out = temp.path() / "out";
    fs::create_directories(out);
    const std::string damaged = temp.file("damaged.docx");
    // The damaged file exists but holds plain text. The missing one is only a path and is never
    // written.
    std::ofstream(damaged) << "this is not a package";
    const std::string missing = temp.file("missing.docx");
    // The same inputs are run with one and two jobs. The report lines must not depend on how the
    // work is split.
    for (const unsigned jobs : {1u, 2u}) {
        SCOPED_TRACE(jobs);
        const auto result = testsupport::RunBatchProgram(
            {"accept", "--jobs", std::to_string(jobs), "--output", out.string(), damaged, missing},
            temp.path().string());
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, "");
        const auto errors = testsupport::SplitLines(result.err);
        // ASSERT stops this iteration here, so the indexing into errors below never reads past the
        // end.
        ASSERT_EQ(errors.size(), 2u) << result.err;
        EXPECT_EQ(errors[0].rfind("corvanel-batch: " + damaged + ": ", 0), 0u) << errors[0];
        // Beyond the path prefix, the damaged document's line must also carry this exact
        // parenthesised trailer.
        EXPECT_NE(errors[0].find("(in Pellucor2021/08/31.Word1.AcceptAll at line 102)"), std::string::npos);
        EXPECT_EQ(errors[1].rfind("corvanel-batch: " + missing + ": ", 0), 0u) << errors[1];
        EXPECT_EQ(result.err.find('\033'), std::string::npos); // no progress line when stderr is a file
        EXPECT_EQ(filesIn(out), std::vector<std::string>{});
    }
}

// Reads the main body part out of a saved package, for text and revision-mark checks.
std::string bodyText(const fs::path& package)
{
    return testsupport::ReadPackagePart(package.string(), "word/document.xml");
}

// A tree of documents and other files: in/a.docx, in/sub/b.docm, in/sub/deeper/c.dotx, plus files a
// folder walk leaves out.
fs::path makeTree(const fs::path& root)
{
    const fs::path in = root / "in";
    fs::create_directories(in / "sub" / "deeper");
    // One builder holds the tracked body. It writes the same content under several names and
    // folders.
    testsupport::DocxBuilder tracked;
    tracked.body(testsupport::kTrackedBody);
    tracked.write(in, "a.docx");
    // The builder is copied first, so macroEnabled changes only the copy and the later writes from
    // tracked stay plain.
    testsupport::DocxBuilder(tracked).macroEnabled().write(in / "sub", "b.docm");
    tracked.write(in / "sub" / "deeper", "c.dotx");
    // The "~$" name, the dot name and notes.txt are what ProcessesAFolderTreeInBothModes expects
    // the walk to skip: only a, b and c come out.
    tracked.write(in / "sub", "~$b.docx");
    tracked.write(in / "sub", ".hidden.docx");
    std::ofstream(in / "notes.txt") << "not a document";
    return in;
}

// The input folder tree is walked in each mode. Its documents come out flat in the output folder,
// with no revision marks left, and each keeps the text its mode decides.
TEST(CorvanelBatch, ProcessesAFolderTreeInBothModes)
{
    struct Case
    {
        const char* name;
        Args options;
        std::vector<std::string> outputs;
        const char* kept;
    };
    // The kept field is text that must survive. Accepting keeps the inserted "added", and
    // rejecting keeps the deleted "removed".
    const Case cases[] = {
        {"accept every document", {"accept"}, {"a.docx", "b.docm", "c.dotx"}, "added"},
        {"reject every document", {"reject", "--jobs", "2"}, {"a.docx", "b.docm", "c.dotx"}, "removed"},
        {"only one extension", {"accept", "--ext", "docm"}, {"b.docm"}, "added"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir temp;
        const fs::path in = makeTree(temp.path());
        const fs::path out = temp.path() / "out";
        fs::create_directories(out);
        Args args = c.options;
        // The options from the case come first, then --output and the input folder.
        args.insert(args.end(), {"--output", out.string(), in.string()});
        const auto result = testsupport::RunBatchProgram(args, temp.path().string());
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.out, "");
        // Documents from sub and sub/deeper land directly in out: the tree's folders are not
        // recreated.
        EXPECT_EQ(filesIn(out), c.outputs);
        for (const auto& name : c.outputs) {
            SCOPED_TRACE(name);
            const std::string xml = bodyText(out / name);
            EXPECT_FALSE(testsupport::HasRevisionMarks(xml));
            EXPECT_NE(xml.find(c.kept), std::string::npos);
        }
    }
}

// Accepts the document at in into a folder of its own, with the removal options given; returns the run and
// where the copy goes.
std::pair<testsupport::ProgramResult, fs::path> acceptWith(const testsupport::TempDir& temp, const std::string& in,
                                                           const Args& removals)
{
    // The folder name depends on whether any removal option is given. Two calls on the same
    // TempDir then write to different folders and never see each other's output.
    const fs::path out = temp.path() / (removals.empty() ? "kept" : "removed");
    fs::create_directories(out);
    Args args{"accept"};
    args.insert(args.end(), removals.begin(), removals.end());
    args.insert(args.end(), {"--output", out.string(), in});
    // The returned copy path is always out/in.docx, whether or not the run saved it, so the input
    // must be named in.docx. Callers use the path to check that no file was written.
    return {testsupport::RunBatchProgram(args, temp.path().string()), out / "in.docx"};
}

TEST(CorvanelBatch, RemovesCommentsAndPersonalInformationWhenAsked)
{
    testsupport::TempDir temp;
    // One comment is anchored on the word "Offer" and carries an author, and the settings part has
    // a zoom entry. Each removal then has something to act on.
    const std::string in =
        testsupport::DocxBuilder()
            .body(R"(<w:p><w:commentRangeStart w:id="0"/><w:r><w:t>Offer</w:t></w:r><w:commentRangeEnd w:id="0"/>)"
                  R"(<w:r><w:commentReference w:id="0"/></w:r></w:p>)")
            .comments(R"(<w:comment w:id="0" w:author="Ann Smith" w:initials="AS"><w:p/></w:comment>)")
            .settings(R"(<w:zoom w:percent="100"/>)")
            .write(temp.path(), "in.docx");
    for (const bool remove : {false, true}) {
        SCOPED_TRACE(remove ? "with the removals" : "without them");
        const auto [result, copy] =
            acceptWith(temp, in, remove ? Args{"--remove-comments", "--remove-personal-info"} : Args{});
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, "");
        const auto entries = testsupport::PackageEntryNames(copy.string());
        // Without the options the comments part survives exactly once. With them it is absent from
        // the package.
        EXPECT_EQ(std::count(entries.begin(), entries.end(), "word/comments.xml"), remove ? 0 : 1);
        const std::string body = testsupport::ReadPackagePart(copy.string(), "word/document.xml");
        // The body keeps its comment reference only when comments are not removed.
        EXPECT_EQ(body.find("commentReference") == std::string::npos, remove);
        const std::string settings = testsupport::ReadPackagePart(copy.string(), "word/settings.xml");
        // The removePersonalInformation marker appears in settings only when personal information
        // is removed.
        EXPECT_EQ(settings.find("removePersonalInformation") != std::string::npos, remove);
    }
}

TEST(CorvanelBatch, ADocumentARemovalFailsOnIsNotSaved)
{
    // Damaged document properties are copied as they are, but cannot be cleaned of names.
    testsupport::TempDir temp;
    // The package relationships point at a core properties part whose XML is cut off after its
    // opening tag.
    const std::string in =
        testsupport::DocxBuilder()
            .part(
                "_rels/.rels",
                R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
                R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>)"
                R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties" Target="docProps/core.xml"/>)"
                R"(</Relationships>)")
            .part("docProps/core.xml", "<cp:coreProperties")
            .write(temp.path(), "in.docx");
    for (const bool remove : {false, true}) {
        SCOPED_TRACE(remove ? "with the removal" : "without it");
        const auto [result, copy] = acceptWith(temp, in, remove ? Args{"--remove-personal-info"} : Args{});
        // Without the removal, the broken part is copied through and the save succeeds. With it,
        // the run exits 1, writes no copy and names the part in its error.
        EXPECT_EQ(result.status, remove ? 1 : 0);
        EXPECT_EQ(fs::exists(copy), !remove);
        EXPECT_EQ(result.err.find("docProps/core.xml") != std::string::npos, remove) << result.err;
    }
}

// Documents are given in a fixed order and mixed with good ones. Exactly the read-only protected
// one and the damaged one are reported, in that order, with one and three jobs.
TEST(CorvanelBatch, ProtectedAndDamagedDocumentsAreReportedInListOrder)
{
    testsupport::TempDir temp;
    const fs::path in = temp.path() / "in";
    fs::create_directories(in);
    testsupport::DocxBuilder tracked;
    tracked.body(testsupport::kTrackedBody);
    const std::string good1 = tracked.write(in, "good1.docx");
    const std::string locked =
        testsupport::DocxBuilder(tracked).settings(testsupport::kPasswordProtection).write(in, "locked.docx");
    const std::string damaged = (in / "damaged.docx").string();
    std::ofstream(damaged) << "PK this is no package";
    const std::string open =
        testsupport::DocxBuilder(tracked).settings(testsupport::kOpenProtection).write(in, "open.docx");
    const std::string good2 = tracked.write(in, "good2.docx");
    for (const char* jobs : {"1", "3"}) {
        SCOPED_TRACE(jobs);
        // Each job count gets its own output folder, out1 or out3, so outputs from one run cannot
        // satisfy the other's checks.
        const fs::path out = temp.path() / (std::string("out") + jobs);
        fs::create_directories(out);
        const auto result = testsupport::RunBatchProgram(
            {"accept", "--jobs", jobs, "--output", out.string(), good1, locked, damaged, open, good2},
            temp.path().string());
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, "");
        const auto errors = testsupport::SplitLines(result.err);
        ASSERT_EQ(errors.size(), 2u) << result.err;
        EXPECT_EQ(errors[0],
                  "corvanel-batch: " + locked + ": locked.docx is protected. Please remove read-only protection");
        EXPECT_EQ(errors[1].rfind("corvanel-batch: " + damaged + ": ", 0), 0u) << errors[1];
        // open.docx is saved. Its kind of protection does not stop processing, unlike the
        // read-only protection of locked.docx.
        EXPECT_EQ(filesIn(out), (std::vector<std::string>{"good1.docx", "good2.docx", "open.docx"}));
    }
}

TEST(CorvanelBatch, ParallelRunsGiveTheSameBytesAsSequentialOnes)
{
    testsupport::TempDir temp;
    const fs::path in = makeTree(temp.path());
    // Three documents from makeTree plus these six give the nine outputs checked below. The extra
    // ones turn tracking on, so --turn-off-tracking has something to change.
    for (int i = 0; i < 6; ++i)
        testsupport::DocxBuilder()
            .body(testsupport::kTrackedBody)
            .settings("<w:trackRevisions/>")
            .write(in / "sub", "more" + std::to_string(i) + ".docx");
    const fs::path out1 = temp.path() / "out1";
    const fs::path out2 = temp.path() / "out2";
    fs::create_directories(out1);
    fs::create_directories(out2);
    const auto first = testsupport::RunBatchProgram(
        {"reject", "--turn-off-tracking", "--jobs", "1", "--output", out1.string(), in.string()}, temp.path().string());
    const auto second = testsupport::RunBatchProgram(
        {"reject", "--turn-off-tracking", "--jobs", "2", "--output", out2.string(), in.string()}, temp.path().string());
    EXPECT_EQ(first.status, 0);
    EXPECT_EQ(second.status, 0);
    // Nine files confirm that documents from every folder level, including the six extras, were
    // written.
    ASSERT_EQ(filesIn(out1).size(), 9u);
    ASSERT_EQ(filesIn(out1), filesIn(out2));
    for (const auto& name : filesIn(out1)) {
        SCOPED_TRACE(name);
        // The comparison sits inside EXPECT_TRUE rather than EXPECT_EQ, so a mismatch does not
        // print two whole binary files.
        EXPECT_TRUE(testsupport::ReadWholeFile((out1 / name).string()) ==
                    testsupport::ReadWholeFile((out2 / name).string()));
    }
}

// Two inputs with the same file name map to one output path. The one listed later decides the
// result, even when it fails, in which case the earlier output stays.
TEST(CorvanelBatch, TheLaterOfTwoSameNamedDocumentsWins)
{
    struct Case
    {
        const char* name;
        bool laterDamaged;
        int status;
        const char* winner;
    };
    const Case cases[] = {
        {"later saved", false, 0, "second"},
        {"later not saved keeps the earlier output", true, 1, "first"},
    };
    for (const auto& c : cases) {
        for (const char* jobs : {"1", "2"}) {
            SCOPED_TRACE(std::string(c.name) + ", jobs " + jobs);
            testsupport::TempDir temp;
            const fs::path out = temp.path() / "out";
            fs::create_directories(out);
            fs::create_directories(temp.path() / "one");
            fs::create_directories(temp.path() / "two");
            const std::string first = testsupport::DocxBuilder()
                                          .body("<w:p><w:r><w:t>first</w:t></w:r></w:p>")
                                          .write(temp.path() / "one", "same.docx");
            // Only the path is fixed here. The case decides whether this file gets junk text or a
            // real document.
            std::string second = (temp.path() / "two" / "same.docx").string();
            if (c.laterDamaged)
                std::ofstream(second) << "damaged";
            else
                testsupport::DocxBuilder()
                    .body("<w:p><w:r><w:t>second</w:t></w:r></w:p>")
                    .write(temp.path() / "two", "same.docx");
            // Many copies of the earlier one, so a parallel run would likely finish it last.
            Args args = {"accept", "--jobs", jobs, "--output", out.string(), first, first, first, second};
            const auto result = testsupport::RunBatchProgram(args, temp.path().string());
            EXPECT_EQ(result.status, c.status) << result.err;
            // Four inputs, but only one output name, because all of them are called same.docx.
            EXPECT_EQ(filesIn(out), std::vector<std::string>{"same.docx"});
            // The winner is by list order: with two jobs, the three copies of first may finish
            // after second, yet "second" must still win in the first case.
            EXPECT_NE(bodyText(out / "same.docx").find(c.winner), std::string::npos);
        }
    }
}

std::string trackedBody(const std::string& text)
{
    // Wraps the text in an insertion by author "A" with id 1. Accepting keeps the text and drops
    // the marks.
    return R"(<w:p><w:ins w:id="1" w:author="A"><w:r><w:t>)" + text + "</w:t></w:r></w:ins></w:p>";
}

mode_t modeOf(const fs::path& path)
{
    struct stat info
    {
    };
    // Keeps the permission, setuid, setgid and sticky bits (07777). A failed stat gives 0, so a
    // missing file never equals an expected mode such as 0600.
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// A document must not be written over another input of the same batch. The output folder is b
// itself, or a link resolving to b, so a's report.docx would land on b's.
TEST(CorvanelBatch, AnOutputNeverReplacesAnotherDocumentOfTheBatch)
{
    // Here "link" is the symlink created below. That case passes only if the program resolves the
    // link to find the clash.
    for (const char* output : {"b", "link"}) { // "link" leads to b
        for (const char* jobs : {"1", "2"}) {
            SCOPED_TRACE(std::string("output ") + output + ", jobs " + jobs);
            testsupport::TempDir temp;
            const fs::path a = temp.path() / "a";
            const fs::path b = temp.path() / "b";
            fs::create_directories(a);
            fs::create_directories(b);
            // The link is made in every iteration and is simply unused when output is "b".
            fs::create_directory_symlink(b, temp.path() / "link");
            testsupport::DocxBuilder().body(trackedBody("from a")).write(a, "report.docx");
            // listed keeps the path exactly as written, and the error must quote that path rather
            // than the link path.
            const std::string listed = testsupport::DocxBuilder().body(trackedBody("from b")).write(b, "report.docx");
            const auto result = testsupport::RunBatchProgram(
                {"accept", "--jobs", jobs, "--output", (temp.path() / output).string(), a.string(), b.string()},
                temp.path().string());
            EXPECT_EQ(result.status, 1);
            const auto errors = testsupport::SplitLines(result.err);
            ASSERT_EQ(errors.size(), 1u) << result.err;
            // Exactly one error, for a's document. b's own document is accepted in place.
            EXPECT_EQ(errors[0].rfind("corvanel-batch: " + (a / "report.docx").string() + ": ", 0), 0u) << errors[0];
            EXPECT_NE(errors[0].find("it would replace \"" + listed + "\""), std::string::npos) << errors[0];
            const std::string xml = bodyText(b / "report.docx");
            EXPECT_NE(xml.find("from b"), std::string::npos);
            // b's document is cleaned in place: its text is kept and its revision marks are gone.
            EXPECT_FALSE(testsupport::HasRevisionMarks(xml));
            // b holds nothing but its own document afterwards, so no partial or temporary file
            // from a's attempt remains.
            EXPECT_EQ(filesIn(b), std::vector<std::string>{"report.docx"});
        }
    }
}

TEST(CorvanelBatch, ASaveFailureNamesTheOutputNotATemporaryFile)
{
    testsupport::TempDir temp;
    const fs::path out = temp.path() / "out";
    fs::create_directories(out);
    // 256 KiB of incompressible bytes keeps the saved package above the 64 KiB limit even after
    // compression.
    const std::string noise = testsupport::IncompressibleBytes(256 * 1024);
    const std::string source = testsupport::DocxBuilder()
                                   .body(testsupport::kTrackedBody)
                                   .part("word/media/noise.bin", noise)
                                   .write(temp.path(), "doc.docx");
    // Files may not grow past 64 KiB: writing the copy fails part way.
    const auto result =
        testsupport::RunBatchProgram({"accept", "--output", out.string(), source}, temp.path().string(), [] {
            // Soft and hard file-size limits are both 64 KiB.
            const rlimit limit{64 * 1024, 64 * 1024};
            // The default action of SIGXFSZ ends the process. Ignoring it makes the oversized
            // write fail with an error the program can report.
            std::signal(SIGXFSZ, SIG_IGN);
            return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
        });
    EXPECT_EQ(result.status, 1);
    const auto errors = testsupport::SplitLines(result.err);
    ASSERT_EQ(errors.size(), 1u) << result.err;
    // The error must name the final output path.
    EXPECT_NE(errors[0].find("cannot be saved as \"" + (out / "doc.docx").string() + "\": "), std::string::npos)
        << errors[0];
    // No ".corvanel" temporary name may appear in the error.
    EXPECT_EQ(errors[0].find(".corvanel"), std::string::npos) << errors[0];
    // The output folder is empty afterwards, so the partly written file was not left behind.
    EXPECT_EQ(filesIn(out), std::vector<std::string>{});
}

TEST(CorvanelBatch, NamesWithControlCharactersAreQuotedOneLineEach)
{
    testsupport::TempDir temp;
    const fs::path in = temp.path() / "in";
    const fs::path out = temp.path() / "out";
    fs::create_directories(in);
    fs::create_directories(out);
    // The name holds a newline and an escape sequence, and the file content is not a package, so
    // it will be reported.
    std::ofstream(in / "a\nb\x1B[31m.docx") << "not a package";
    // A tab is also a control character, but this file is a valid document and must be saved under
    // its own name.
    const std::string tabbed = "c\td.docx";
    testsupport::DocxBuilder().body(testsupport::kTrackedBody).write(in, tabbed);
    const auto result = testsupport::RunBatchProgram({"accept", "--jobs", "1", "--output", out.string(), in.string()},
                                                     temp.path().string());
    EXPECT_EQ(result.status, 1);
    const auto errors = testsupport::SplitLines(result.err);
    // Exactly one line means the newline inside the name was quoted and did not split the report.
    ASSERT_EQ(errors.size(), 1u) << result.err;
    // Shell quoting: the plain parts sit in single quotes and each control character becomes a
    // $'...' escape. The newline shows as \n and the escape byte as \033 followed by the rest in
    // quotes.
    const std::string quoted = "'" + in.string() + "/a'$'\\n''b'$'\\033''[31m.docx'";
    // The quoted name appears twice: once as the report's subject and again at the start of the
    // message.
    EXPECT_EQ(errors[0].rfind("corvanel-batch: " + quoted + ": " + quoted + " ", 0), 0u) << errors[0];
    // No raw escape byte may reach stderr, so a terminal showing the report cannot be steered by
    // the file name.
    EXPECT_EQ(result.err.find('\x1B'), std::string::npos);
    EXPECT_EQ(filesIn(out), std::vector<std::string>{tabbed});
}

// When stdout and stderr cannot be written, only the reports are lost. All six good documents are
// still saved, and the exit status still reflects the damaged one.
TEST(CorvanelBatch, AClosedReportStreamStopsOnlyTheReports)
{
    testsupport::TempDir temp;
    const fs::path in = temp.path() / "in";
    const fs::path out = temp.path() / "out";
    fs::create_directories(in);
    fs::create_directories(out);
    std::ofstream(in / "a-damaged.docx") << "not a package";
    std::vector<std::string> saved;
    for (int i = 0; i < 6; ++i) {
        saved.push_back("b" + std::to_string(i) + ".docx");
        testsupport::DocxBuilder().body(testsupport::kTrackedBody).write(in, saved.back());
    }
    struct Case
    {
        const char* name;
        std::function<bool()> inChild;
    };
    const Case cases[] = {
        {"both streams into a pipe nobody reads, as 2>&1 | head -c 1 leaves them",
         [] {
             int ends[2];
             // Both standard streams point at the write end of the pipe. The test expects status 1
             // rather than death by signal, so a broken pipe must not end the run.
             return ::pipe(ends) == 0 && ::close(ends[0]) == 0 && ::dup2(ends[1], 1) >= 0 && ::dup2(ends[1], 2) >= 0;
         }},
        // A report must not land in a file the program opens under a freed stream number.
        {"both streams closed, as >&- 2>&- leaves them", [] { return ::close(1) == 0 && ::close(2) == 0; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder is emptied before each case, so the check below sees only that case's
        // outputs.
        fs::remove_all(out);
        fs::create_directories(out);
        const auto result = testsupport::RunBatchProgram(
            {"accept", "--jobs", "2", "--output", out.string(), in.string()}, temp.path().string(), c.inChild);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(filesIn(out), saved);
        for (const auto& name : saved) {
            const std::string xml = bodyText(out / name);
            EXPECT_NE(xml.find("added"), std::string::npos) << name;
            EXPECT_FALSE(testsupport::HasRevisionMarks(xml)) << name;
        }
    }
}

// A document cleaned in place keeps its mode. A new output takes the source document's mode, not
// one derived from the umask.
TEST(CorvanelBatch, OutputsKeepTheModeOfWhatTheyReplaceOrTakeTheSources)
{
    struct Case
    {
        const char* name;
        mode_t source;
        bool inPlace;
        mode_t expected;
    };
    const Case cases[] = {{"private document cleaned in place", 0600, true, 0600},
                          {"new output of a group-readable document", 0640, false, 0640}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir temp;
        const fs::path out = temp.path() / "out";
        fs::create_directories(out);
        const std::string source =
            testsupport::DocxBuilder().body(testsupport::kTrackedBody).write(temp.path(), "doc.docx");
        ASSERT_EQ(::chmod(source.c_str(), c.source), 0);
        // For the in-place case, the output folder is the source's own folder, so the target is
        // the source file itself.
        const fs::path target = c.inPlace ? fs::path(source) : out / "doc.docx";
        const auto result = testsupport::RunBatchProgram({"accept", "--output", target.parent_path().string(), source},
                                                         temp.path().string(), [] {
                                                             ::umask(022);
                                                             return true;
                                                         });
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_FALSE(testsupport::HasRevisionMarks(bodyText(target)));
        // For example, the 0640 source must give 0640, where a plain file creation would have
        // given 0644.
        EXPECT_EQ(modeOf(target), c.expected);
    }
}

TEST(CorvanelBatch, AReadOnlyOutputIsNotReplaced)
{
    // The helper's result is tested as a bool and then passed as the child setup, which runs the
    // program as that user.
    const auto unprivileged = testsupport::AsUnprivilegedUser();
    if (!unprivileged)
        GTEST_SKIP() << "no unprivileged user to run as, and the super-user may write any file";
    testsupport::TempDir temp;
    const fs::path out = temp.path() / "out";
    fs::create_directories(out);
    const std::string source =
        testsupport::DocxBuilder().body(testsupport::kTrackedBody).write(temp.path(), "doc.docx");
    std::ofstream(out / "doc.docx") << "earlier result";
    // The earlier output is made read-only.
    ASSERT_EQ(::chmod((out / "doc.docx").c_str(), 0444), 0);
    // Whoever runs it may read the document and write into the output folder, but not the file there.
    ASSERT_EQ(::chmod(temp.path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(source.c_str(), 0644), 0);
    // The output folder allows anyone to write, so the user could replace the file by renaming
    // into the folder. The program must refuse anyway because the existing file is read-only.
    ASSERT_EQ(::chmod(out.c_str(), 0777), 0);
    const auto result =
        testsupport::RunBatchProgram({"accept", "--output", out.string(), source}, temp.path().string(), unprivileged);
    // kChildSetupFailed separates a failed user switch from the program's own exit status.
    ASSERT_NE(result.status, testsupport::kChildSetupFailed) << "the program could not be run as an unprivileged user";
    EXPECT_EQ(result.status, 1);
    // The whole of stderr is compared: one line, naming the source and the target, with a fixed
    // reason and trailer.
    EXPECT_EQ(result.err, "corvanel-batch: " + source + ": The document cannot be saved as \"" +
                              (out / "doc.docx").string() + "\": the existing file is read-only. (in " +
                              "Pellucor2021/08/31.Word1.AcceptAll at line 142)\n");
    // The earlier content is untouched and no other file appeared beside it.
    EXPECT_EQ(testsupport::ReadWholeFile((out / "doc.docx").string()), "earlier result");
    EXPECT_EQ(filesIn(out), std::vector<std::string>{"doc.docx"});
}

TEST(CorvanelBatch, CorpusGivesTheSameResultWithOneOrTwoJobs)
{
    const char* sourceDir = std::getenv("CORVANEL_SOURCE_DIR");
    // The corpus sits at ../shared/corpus relative to the CORVANEL_SOURCE_DIR environment
    // variable. When the variable is unset, the path built from "" serves only the skip message.
    const fs::path corpus = fs::path(sourceDir ? sourceDir : "") / ".." / "shared" / "corpus";
    if (!sourceDir || !fs::is_directory(corpus))
        GTEST_SKIP() << "no document corpus at " << corpus;
    testsupport::TempDir temp;
    std::vector<testsupport::ProgramResult> results;
    for (const char* jobs : {"1", "2"}) {
        const fs::path out = temp.path() / (std::string("out") + jobs);
        fs::create_directories(out);
        // The corpus's .doc files are reported alike without LibreOffice; its copies would differ in their
        // save times.
        results.push_back(testsupport::RunBatchProgram(
            {"reject", "--turn-off-tracking", "--jobs", jobs, "--output", out.string(), corpus.string()},
            temp.path().string(), withEnvironment({"PATH=/nonexistent"})));
    }
    for (const auto& result : results) {
        // Each run may exit with 0 or 1, since some corpus documents may be reported. Every report
        // line must name a file under the corpus folder.
        EXPECT_TRUE(result.status == 0 || result.status == 1) << result.status;
        EXPECT_EQ(result.out, "");
        for (const auto& line : testsupport::SplitLines(result.err))
            EXPECT_EQ(line.rfind("corvanel-batch: " + corpus.string() + "/", 0), 0u) << line;
    }
    // Equal status and identical stderr mean the set and order of reports do not depend on the job
    // count.
    EXPECT_EQ(results[0].status, results[1].status);
    EXPECT_EQ(results[0].err, results[1].err);
    const auto names = filesIn(temp.path() / "out1");
    // An empty result would make the byte comparison below pass trivially.
    EXPECT_FALSE(names.empty());
    ASSERT_EQ(names, filesIn(temp.path() / "out2"));
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(testsupport::ReadWholeFile((temp.path() / "out1" / name).string()) ==
                    testsupport::ReadWholeFile((temp.path() / "out2" / name).string()));
    }
}

} // namespace

namespace {

// An OLE2 compound file with a WordDocument stream: what a Word 97 .doc is to the format check.
std::string word97Document()
{
    // A fixed eight-byte header, then zero padding up to a 512-byte offset.
    std::string bytes("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    bytes.resize(512, '\0');
    // The stream name follows, each character followed by a zero byte. The buffer is then padded
    // to 4096 bytes.
    for (const char c : std::string("WordDocument"))
        bytes += std::string{c, '\0'};
    bytes.resize(4096, '\0');
    return bytes;
}

// With PATH pointing nowhere, LibreOffice cannot be found. The legacy document gets one report
// with an install hint, and the new document is still saved.
TEST(CorvanelBatch, WithoutLibreOfficeLegacyDocumentsAreReportedAndTheRestSaved)
{
    testsupport::TempDir temp;
    const fs::path out = temp.path() / "out";
    fs::create_directories(out);
    const std::string old = temp.file("old.doc");
    // The stream is opened in binary mode so the zero bytes in the content are written unchanged.
    std::ofstream(old, std::ios::binary) << word97Document();
    const std::string docx = testsupport::DocxBuilder().body(testsupport::kTrackedBody).write(temp.path(), "new.docx");
    const auto result = testsupport::RunBatchProgram({"accept", "--jobs", "1", "--output", out.string(), old, docx},
                                                     temp.path().string(), withEnvironment({"PATH=/nonexistent"}));
    EXPECT_EQ(result.status, 1);
    const auto errors = testsupport::SplitLines(result.err);
    ASSERT_EQ(errors.size(), 1u) << result.err;
    EXPECT_EQ(errors[0].rfind("corvanel-batch: " + old + ": ", 0), 0u) << errors[0];
    EXPECT_NE(errors[0].find("LibreOffice is needed for Word 97 documents: install libreoffice-writer"),
              std::string::npos)
        << errors[0];
    EXPECT_EQ(filesIn(out), std::vector<std::string>{"new.docx"});
}

TEST(CorvanelBatch, LegacyDocumentsShareOneOfficeThatAHangCostsOnlyItsDocument)
{
    testsupport::TempDir temp;
    // The fake bridge keeps its state in its own TempDir, kept apart from the documents and
    // outputs.
    testsupport::TempDir state;
    const testsupport::FakeBridge bridge(state.path().string());
    const fs::path in = temp.path() / "in";
    const fs::path out = temp.path() / "out";
    fs::create_directories(in / "sub");
    fs::create_directories(out);
    // The fake reads its documents as text: RTF, under every legacy name.
    for (const char* name : {"a.doc", "b.rtf", "sub/c.odt", "sub/d.dot", "sub/hang.doc"})
        std::ofstream(in / name) << "{\\rtf1 " << name << "}";
    testsupport::DocxBuilder().body(testsupport::kTrackedBody).write(in, "e.docx");
    std::ofstream(in / "notes.txt") << "not a document";
    const auto result = testsupport::RunBatchProgram({"reject", "--jobs", "2", "--output", out.string(), in.string()},
                                                     temp.path().string(), withEnvironment(bridge.environment(2)));
    EXPECT_EQ(result.status, 1);
    const auto errors = testsupport::SplitLines(result.err);
    ASSERT_FALSE(errors.empty());
    // Every report line is about hang.doc: no other document is lost to the hang.
    for (const auto& error : errors)
        EXPECT_EQ(error.rfind("corvanel-batch: " + (in / "sub/hang.doc").string() + ": ", 0), 0u) << error;
    EXPECT_NE(errors[0].find("LibreOffice did not finish within 2 s"), std::string::npos) << errors[0];
    // Outputs are flat: sub/c.odt and sub/d.dot come out as c.odt and d.dot. notes.txt and
    // hang.doc produce nothing.
    EXPECT_EQ(filesIn(out), (std::vector<std::string>{"a.doc", "b.rtf", "c.odt", "d.dot", "e.docx"}));
    // The fake's output is the mode, a colon and the source text, so this pins both the mode and
    // the file pairing.
    EXPECT_EQ(testsupport::ReadWholeFile((out / "c.odt").string()), "reject:{\\rtf1 sub/c.odt}");
    // The first office, then one after the hang if a document was left for it.
    EXPECT_GE(bridge.starts(), 1);
    EXPECT_LE(bridge.starts(), 2);
    // Every process group the fake recorded must be gone once the run ends, so the hung office was
    // not left running.
    for (const int group : bridge.groups())
        EXPECT_TRUE(testsupport::ProcessGroupGone(group));
}

} // namespace
