/*
 * Drives the real bridge against the LibreOffice on the PATH and checks its replies, the files it
 * writes and how it ends. The Bridge fixture starts a BridgeProcess for each test with its
 * temporary files in tmp and waits for the ready line, and ok() sends a request and expects an ok
 * reply. Documents are read and written in the separate work folder. Fixtures come from
 * tests/data/legacy under CORVANEL_SOURCE_DIR, and some tests add files from the shared corpus
 * when findCorpus finds it.
 */
#include "BridgeProcess.h"
#include "support/DocxBuilder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <unistd.h>

namespace {

using officetest::BridgeProcess;
using officetest::Reply;
using testsupport::TempDir;
namespace fs = std::filesystem;

fs::path fixture(const std::string& name)
{
    return fs::path(std::getenv("CORVANEL_SOURCE_DIR")) / "tests" / "data" / "legacy" / name;
}

std::string bytesOf(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Maps each file name to its whole contents, top level only: two equal snapshots mean no file was
// added, removed or changed.
std::map<std::string, std::string> snapshot(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder))
        files[entry.path().filename()] = bytesOf(entry.path());
    return files;
}

// A bridge on the LibreOffice of the PATH, its temporary files in a folder of its own.
class Bridge : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto soffice = officetest::findSoffice();
        // GTEST_SKIP in SetUp skips the test body too.
        if (!soffice)
            GTEST_SKIP() << "soffice is not on the PATH: install libreoffice-writer to run the LibreOffice tests";
        bridge = std::make_unique<BridgeProcess>(*soffice, tmp.path());
        const auto ready = bridge->read();
        // The bridge sends one ready line before it takes requests; it has to be read here, or the
        // first request would get it as its reply.
        ASSERT_EQ(ready.status, "ready") << ready.message;
    }

    // EXPECT rather than ASSERT, so a failed request is reported with its verb and message and the
    // test goes on with the reply.
    Reply ok(const std::vector<std::string>& request)
    {
        auto reply = bridge->request(request);
        EXPECT_EQ(reply.status, "ok") << request[0] << ": " << reply.message;
        return reply;
    }

    TempDir tmp;
    TempDir work;
    // Declared after the two folders, so it is destroyed first and the bridge ends before the
    // folders' destructors run.
    std::unique_ptr<BridgeProcess> bridge;
};

struct FormatCase
{
    const char* file;
    const char* format;
    int comments;
    const char* rejectedText;
};

const char* const acceptedText = "Alpha inserted beta gamma commented1\nA whole inserted sentence.\nKept end.";
// The Word 97 files come from LibreOffice's own export, which marks the mark of the wholly inserted
// paragraph as inserted too; in the others only its text is, so rejecting leaves it empty.
const char* const rejectedWithoutParagraph = "Alpha beta deleted gamma commented1\nKept and gone end.";
const char* const rejectedWithEmptyParagraph = "Alpha beta deleted gamma commented1\n\nKept and gone end.";

TEST_F(Bridge, EveryFormatComesOutCleanInItsOwnFormatInBothModes)
{
    // Changes in the body, in a header and in a footnote; RTF as LibreOffice writes it keeps no comment.
    const FormatCase cases[] = {{"changes.doc", "doc", 1, rejectedWithoutParagraph},
                                {"changes.dot", "dot", 1, rejectedWithoutParagraph},
                                {"changes.rtf", "rtf", 0, rejectedWithEmptyParagraph},
                                {"changes.odt", "odt", 1, rejectedWithEmptyParagraph}};
    // For each format and mode, the file is opened showing six changes with tracking on, and apply
    // leaves none. The result is stored under work as mode-file and, on reopening, keeps its
    // format, has no changes and reads as the expected text. The source folder is snapshotted
    // before the open and compared after close.
    for (const auto& [file, format, comments, rejectedText] : cases) {
        for (const std::string mode : {"accept", "reject"}) {
            SCOPED_TRACE(std::string(file) + " " + mode);
            // The source sits in a folder of its own, whose listing and bytes must not change.
            const fs::path sources = work.path() / (std::string(file) + "-" + mode);
            fs::create_directory(sources);
            fs::copy_file(fixture(file), sources / file);
            const auto before = snapshot(sources);

            auto opened = ok({"open", (sources / file).string()});
            EXPECT_EQ(opened.values["format"], format);
            EXPECT_EQ(opened.values["changes"], "6");
            EXPECT_EQ(opened.values["tracking"], "1");
            EXPECT_EQ(opened.values["comments"], std::to_string(comments));
            EXPECT_EQ(ok({"apply", mode}).values["changes"], "0");
            const auto stored = work.path() / (mode + "-" + file);
            ok({"store", stored.string()});
            ok({"close"});
            EXPECT_EQ(snapshot(sources), before);

            auto reopened = ok({"open", stored.string()});
            EXPECT_EQ(reopened.values["format"], format);
            EXPECT_EQ(reopened.values["changes"], "0");
            EXPECT_EQ(ok({"text"}).values["text"], mode == "accept" ? acceptedText : rejectedText);
            ok({"close"});
        }
    }
}

// Switched off before storing; the value shown on the next open comes from the stored file.
TEST_F(Bridge, TrackingIsSwitchedOffInTheStoredDocument)
{
    ok({"open", fixture("changes.doc").string()});
    ok({"tracking", "0"});
    ok({"store", work.file("off.doc")});
    EXPECT_EQ(ok({"open", work.file("off.doc")}).values["tracking"], "0");
}

TEST_F(Bridge, PathsInAnyEncodingAreOpenedAndStoredAsGiven)
{
    // The folder name holds a byte that is not valid UTF-8 and a tab, and the output name a
    // newline; send escapes fields, or the tab would split the field and the newline would end the
    // request line.
    const auto folder = work.path() / "na\xC3\xAFve \xFF\tfolder";
    fs::create_directory(folder);
    fs::copy_file(fixture("changes.rtf"), folder / "in \xE9.rtf");
    EXPECT_EQ(ok({"open", (folder / "in \xE9.rtf").string()}).values["changes"], "6");
    ok({"apply", "accept"});
    ok({"store", (folder / "out \xE9\n.rtf").string()});
    EXPECT_EQ(ok({"open", (folder / "out \xE9\n.rtf").string()}).values["changes"], "0");
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename());
    // The names are compared as raw bytes, so any change of encoding on the way would show here.
    EXPECT_EQ(names, (std::set<std::string>{"in \xE9.rtf", "out \xE9\n.rtf"}));
    // request rather than ok, since an error is what is expected.
    EXPECT_EQ(bridge->request({"store", (work.path() / "no such folder" / "x.rtf").string()}).status, "error");
}

TEST_F(Bridge, ProtectionWithoutPasswordIsLiftedAndWithOneRefused)
{
    // Each without a password: kept when not lifted, gone when lifted, and the changes cleaned either way
    // (a document that asks to be opened read-only would otherwise ignore Accept All).
    std::vector<std::pair<fs::path, std::string>> cases = {{fixture("forms.doc"), "forms"},
                                                           {fixture("readonly.odt"), "readonly"}};
    if (const auto corpus = officetest::findCorpus()) // a form protected by Word itself
        cases.emplace_back(*corpus / "node-word-extractor" / "test07.doc", "forms");
    for (const auto& [file, kind] : cases) {
        // Each file is done twice, with its protection kept and with it lifted by unprotect before
        // accepting; the reopened copy shows protection none only when it was lifted, and no
        // changes in both.
        for (const bool lift : {false, true}) {
            SCOPED_TRACE(file.string() + (lift ? " lifted" : " kept"));
            auto opened = ok({"open", file.string()});
            EXPECT_EQ(opened.values["protection"], kind);
            EXPECT_EQ(opened.values["password"], "0");
            if (lift)
                ok({"unprotect"});
            EXPECT_EQ(ok({"apply", "accept"}).values["changes"], "0");
            const auto stored = work.file(std::string(lift ? "lifted-" : "kept-") + file.filename().string());
            ok({"store", stored});
            auto reopened = ok({"open", stored});
            EXPECT_EQ(reopened.values["protection"], lift ? "none" : kind);
            EXPECT_EQ(reopened.values["changes"], "0");
        }
    }

    // A document whose protection has a password reports password 1, and unprotect is refused with
    // this exact message.
    auto locked = ok({"open", fixture("password.odt").string()});
    EXPECT_EQ(locked.values["protection"], "changes");
    EXPECT_EQ(locked.values["password"], "1");
    const auto refused = bridge->request({"unprotect"});
    EXPECT_EQ(refused.status, "error");
    EXPECT_EQ(refused.message, "its protection has a password");
}

TEST_F(Bridge, RemovedFrameLeavesItsTextInPlaceWithItsFormatting)
{
    for (const std::string format : {"doc", "odt"}) {
        SCOPED_TRACE(format);
        auto opened = ok({"open", fixture("frame." + format).string()});
        EXPECT_EQ(opened.values["frames"], "1");
        // Before removal the frame's text is not part of the body text; after remove-frame 0, a
        // store and a reopen it is, as the line before the body.
        EXPECT_EQ(ok({"text"}).values["text"], "Body after the frame ");
        EXPECT_EQ(ok({"remove-frame", "0"}).values["frames"], "0");
        const auto stored = work.file("unframed." + format);
        ok({"store", stored});
        auto reopened = ok({"open", stored});
        EXPECT_EQ(reopened.values["frames"], "0");
        EXPECT_EQ(ok({"text"}).values["text"], "Framed words\nBody after the frame ");
        // No frame is left, so removing frame 0 again is an error.
        EXPECT_EQ(bridge->request({"remove-frame", "0"}).status, "error");
    }
    // "words" alone was bold in the frame, and stays a run of its own.
    EXPECT_NE(testsupport::ReadPackagePart(work.file("unframed.odt"), "content.xml").find(">words</text:span>"),
              std::string::npos);
}

TEST_F(Bridge, FilesLibreOfficeCannotCleanAreErrorsAndTheBridgeGoesOn)
{
    std::ofstream(work.file("plain.doc")) << "Just some text, not a Word document.\n";
    std::ofstream(work.file("empty.rtf")).flush();
    std::ofstream(work.file("book.docx")) << "PK not really";
    struct Bad
    {
        std::string path;
        std::string message;
    };
    // plain.doc holds plain text and empty.rtf nothing at all; missing.doc does not exist, and the
    // work folder itself is no file.
    std::vector<Bad> cases = {
        {work.file("plain.doc"), "LibreOffice does not read it as a Word 97, RTF or ODF text document"},
        {work.file("empty.rtf"), "it is empty"},
        {work.file("missing.doc"), "it is not a readable file"},
        {work.path().string(), "it is not a readable file"},
    };
    if (const auto corpus = officetest::findCorpus()) {
        cases.push_back(
            {(*corpus / "apache-poi" / "PasswordProtected.doc").string(), "it is encrypted with a password"});
        cases.push_back({(*corpus / "apache-poi" / "Word95.doc").string(),
                         "LibreOffice does not read it as a Word 97, RTF or ODF text document"});
    }
    for (const auto& [path, message] : cases) {
        const auto reply = bridge->request({"open", path});
        EXPECT_EQ(reply.status, "error") << path;
        // Only the start of the message is compared, so the bridge may add detail after it.
        EXPECT_EQ(reply.message.substr(0, message.size()), message) << path;
        // A failed open leaves no document open, which the next request shows.
        EXPECT_EQ(bridge->request({"apply", "accept"}).message, "no document is open") << path;
    }
    EXPECT_EQ(bridge->request({"frobnicate"}).status, "error");
    // Sent unescaped, so the raw backslash reaches the bridge as it stands; the bridge answers
    // that the request is badly escaped and still takes the requests after it.
    bridge->sendLine("open\tC:\\bad");
    EXPECT_EQ(bridge->read().message, "the request is badly escaped");
    // Its real format counts, not its name.
    fs::copy_file(fixture("changes.rtf"), work.path() / "rtf-named.doc");
    EXPECT_EQ(ok({"open", work.file("rtf-named.doc")}).values["format"], "rtf");
}

TEST_F(Bridge, QuitAndEndOfInputBothEndTheOfficeAndRemoveTheProfile)
{
    for (const bool quit : {true, false}) {
        SCOPED_TRACE(quit ? "quit" : "end of input");
        // The first round uses the bridge from SetUp; each round resets it at the end, so the
        // second starts a new one.
        if (!bridge) {
            bridge = std::make_unique<BridgeProcess>(*officetest::findSoffice(), tmp.path());
            ASSERT_EQ(bridge->read().status, "ready");
        }
        // While the bridge runs, its profile lies in tmp, so the emptiness checked after exit
        // means it was removed.
        EXPECT_FALSE(fs::is_empty(tmp.path()));
        ok({"open", fixture("changes.odt").string()});
        if (quit)
            bridge->send({"quit"});
        else
            bridge->closeInput();
        // Both ways must end with status 0 within 30 s and leave no process of the group alive.
        EXPECT_EQ(bridge->waitForExit(std::chrono::seconds(30)), 0);
        EXPECT_TRUE(bridge->groupMembers().empty());
        EXPECT_TRUE(fs::is_empty(tmp.path()));
        // Nor the socket of the office's named pipe, which LibreOffice leaves in /tmp.
        const auto socketPrefix =
            "OSL_PIPE_" + std::to_string(getuid()) + "_corvanel-office-" + std::to_string(bridge->group()) + "-";
        for (const auto& entry : fs::directory_iterator("/tmp"))
            EXPECT_NE(entry.path().filename().string().rfind(socketPrefix, 0), 0u) << entry.path();
        // After a successful wait the destructor neither waits nor kills; it only closes the
        // pipes.
        bridge.reset();
    }
}

TEST_F(Bridge, AnOfficeThatDiesEndsTheBridgeWithoutAReply)
{
    const std::vector<std::vector<std::string>> nextRequests = {{"apply", "accept"},
                                                                {"open", fixture("changes.rtf").string()}};
    for (const auto& next : nextRequests) {
        SCOPED_TRACE(next[0]);
        if (!bridge) {
            bridge = std::make_unique<BridgeProcess>(*officetest::findSoffice(), tmp.path());
            ASSERT_EQ(bridge->read().status, "ready");
        }
        ok({"open", fixture("changes.odt").string()});
        // Every group member but the bridge itself, whose pid is the group id, is killed.
        for (const pid_t member : bridge->groupMembers()) {
            if (member != bridge->group())
                kill(member, SIGKILL);
        }
        // No reply at all: the engine takes the end of the output as the crash it is.
        EXPECT_EQ(bridge->request(next).status, "");
        // The bridge then exits with status 1 and leaves no member of its group behind.
        EXPECT_EQ(bridge->waitForExit(std::chrono::seconds(30)), 1);
        EXPECT_TRUE(bridge->groupMembers().empty());
        // The profile is gone; only what the killed office itself kept in the temporary folder may be left.
        for (const auto& entry : fs::directory_iterator(tmp.path()))
            EXPECT_NE(entry.path().filename().string().rfind("corvanel-office-", 0), 0u) << entry.path();
        bridge.reset();
    }
}

} // namespace
