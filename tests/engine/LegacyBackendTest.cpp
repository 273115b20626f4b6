// Documents LibreOffice reads for the engine: which back end a file gets, and the office session's faults
// (through a fake bridge program).
#include "engine/Engine.h"
#include "engine/package/FormatDetection.h"
#include "support/DocxBuilder.h"
#include "support/FakeBridge.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;
using engine::package::FileFormat;
using testsupport::TempDir;

// Binary mode writes the bytes as given, with no line-end translation.
void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The eight leading bytes are followed by zeros up to offset 512. Then comes stream, with a NUL
// after each character, and zeros pad the whole thing to 4096 bytes. The cases below differ only
// in that stream name.
std::string compoundFile(const std::string& stream)
{
    std::string bytes("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    bytes.resize(512, '\0');
    for (const char c : stream)
        bytes += std::string{c, '\0'};
    bytes.resize(4096, '\0');
    return bytes;
}

// A zip whose first entry, stored, is "mimetype" holding type.
std::string odfPackage(const std::string& type)
{
    // The local file header is 30 bytes: the 4-byte signature, 22 zero bytes, then a name length
    // of 8 and an extra-field length of 0. The name and the type text follow unpadded, and a
    // central-directory signature closes the sample.
    std::string header("PK\x03\x04", 4);
    header += std::string(22, '\0');
    header += std::string("\x08\x00\x00\x00", 4); // name length 8, no extra field
    return header + "mimetype" + type + "PK\x01\x02";
}

TEST(LegacyFormats, AreKnownByContentNotByName)
{
    TempDir dir;
    struct Case
    {
        const char* name;
        std::string bytes;
        std::optional<FileFormat> format; // none: refused
        const char* refusal = "";
    };
    // Several names carry an extension that disagrees with the content. Master documents and
    // spreadsheets come out as Package, not OpenDocumentText. A case without a format must be
    // refused with its refusal text and the path in the message.
    const Case cases[] = {
        {"rtf-named.doc", "{\\rtf1\\ansi Hello}", FileFormat::Rtf},
        {"really-rtf.docx", "{\\rtf1\\ansi Hello}", FileFormat::Rtf},
        {"word97.doc", compoundFile("WordDocument"), FileFormat::Word97},
        {"template.dot", compoundFile("WordDocument"), FileFormat::Word97},
        {"text.odt", odfPackage("application/vnd.oasis.opendocument.text"), FileFormat::OpenDocumentText},
        {"template.ott", odfPackage("application/vnd.oasis.opendocument.text-template"), FileFormat::OpenDocumentText},
        {"master.odt", odfPackage("application/vnd.oasis.opendocument.text-master"), FileFormat::Package},
        {"sheet.odt", odfPackage("application/vnd.oasis.opendocument.spreadsheet"), FileFormat::Package},
        {"plain.doc", "Just some notes\nsaved with the wrong name\n", std::nullopt, "plain text"},
        {"book.doc", compoundFile("Workbook"), std::nullopt, "compound file"},
        {"locked.doc", compoundFile("EncryptedPackage"), std::nullopt, "encrypted"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(c.name);
        writeFile(path, c.bytes);
        try {
            const FileFormat format = engine::package::DetectFormat(path);
            // The optional is compared with the value, so this also fails when a case that expects
            // a refusal was detected as some format.
            EXPECT_EQ(c.format, format);
        } catch (const engine::Error& error) {
            EXPECT_FALSE(c.format) << error.what();
            EXPECT_NE(std::string(error.what()).find(c.refusal), std::string::npos) << error.what();
            EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
        }
    }
    // A real docx gives Package, the same answer as the ODF types that are not text documents.
    const std::string docx = testsupport::DocxBuilder().write(dir.path(), "real.docx");
    EXPECT_EQ(engine::package::DetectFormat(docx), FileFormat::Package);
}

// Each test gets the fake bridge in a fresh folder, and the process's environment back afterwards.
class OfficeSession : public testing::Test
{
protected:
    void SetUp() override
    {
        // Each variable is recorded before install() runs. A variable that is not set is stored as
        // nullopt, so TearDown removes it again instead of leaving it set.
        for (const char* name : {"PATH", "CORVANEL_OFFICE_BRIDGE", "CORVANEL_OFFICE_TIMEOUT"})
            if (const char* value = std::getenv(name))
                m_saved.emplace_back(name, value);
            else
                m_saved.emplace_back(name, std::nullopt);
        bridge.install();
        fs::create_directories(out);
    }
    void TearDown() override
    {
        // A saved value is restored with overwrite on. A variable that was absent at SetUp is
        // unset.
        for (const auto& [name, value] : m_saved)
            value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
    }

    // An RTF document (the fake only reads its text) saying what the fake is to do with it.
    std::string document(const std::string& name, const std::string& text)
    {
        // Inputs go into temp itself while outputs go into temp/out, so outputFiles() never lists
        // the inputs.
        const std::string path = temp.file(name);
        writeFile(path, "{\\rtf1 " + text + "}");
        return path;
    }

    std::vector<std::string> outputFiles() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(out))
            names.push_back(entry.path().filename().string());
        // Sorting gives a fixed order, because the order of a directory listing is unspecified.
        std::sort(names.begin(), names.end());
        return names;
    }

    TempDir temp;
    TempDir state;
    // Members are initialized in declaration order, so state exists before bridge takes its path.
    testsupport::FakeBridge bridge{state.path().string()};
    fs::path out = temp.path() / "out";

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

TEST_F(OfficeSession, CleansEveryDocumentOfABatchThroughOneBridge)
{
    {
        // The request log, the process group and the zombie checks are read after this block, once
        // the batch has been destroyed.
        engine::OfficeBatch batch;
        for (const char* name : {"a.doc", "b.rtf", "c.odt"}) {
            auto opened = engine::Document::open(document(name, name));
            const engine::Contents contents = opened.inspect();
            EXPECT_EQ(contents.revisions.total(), 2u);
            EXPECT_EQ(contents.frames, 1u);
            EXPECT_TRUE(contents.trackingOn);
            const engine::CleanResult result =
                opened.clean({.mode = engine::Mode::Reject, .turnOffTracking = true, .removeFrames = true});
            EXPECT_EQ(result.framesRemoved, 1u);
            EXPECT_TRUE(result.trackingTurnedOff);
            EXPECT_EQ(opened.inspect().revisions.total(), 0u);
            opened.save((out / name).string());
        }
        EXPECT_EQ(bridge.starts(), 1);
    }
    for (const char* name : {"a.doc", "b.rtf", "c.odt"})
        EXPECT_EQ(readFile((out / name).string()), std::string("reject:{\\rtf1 ") + name + "}");
    const std::string requests = bridge.requests();
    EXPECT_NE(requests.find("open\t" + temp.file("a.doc") + "\n"), std::string::npos) << requests;
    // inspect() between the clean and the save asks for the names.
    EXPECT_NE(requests.find("remove-frame\t0\napply\treject\ntracking\t0\npeople\nstore\t"), std::string::npos)
        << requests;
    // One apply per document: headers and footers are in LibreOffice's one list of changes.
    std::size_t applies = 0;
    // Counting "\napply\t" finds three, one per document, even though each document has changes in
    // several places.
    for (auto at = requests.find("\napply\t"); at != std::string::npos; at = requests.find("\napply\t", at + 1))
        ++applies;
    EXPECT_EQ(applies, 3u) << requests;
    EXPECT_TRUE(requests.ends_with("close\nquit\n")) << requests;
    // The process group the fake recorded at its first start must be gone, and no child may be
    // left unreaped.
    EXPECT_TRUE(testsupport::ProcessGroupGone(bridge.groups().at(0)));
    EXPECT_EQ(testsupport::ZombieChildren(), 0);
}

TEST_F(OfficeSession, AFaultCostsOnlyItsDocument)
{
    // An office that stops is started again once for the document, which is opened anew; one that hangs is not.
    struct Case
    {
        const char* fault;
        const char* report; // empty: saved by the second office
        int starts;         // with the next document's
    };
    // starts includes the next document's office. A hang costs the first start plus a fresh one
    // for the next document, which makes 2. A crash that repeats adds one restart, which makes 3.
    // After crash-once or a failed first start, the restarted office serves the next document as
    // well, which makes 2.
    const Case cases[] = {{"hang", "did not finish within 2 s", 2},
                          {"crash-always", "LibreOffice stopped while working on it", 3},
                          {"garbage", "LibreOffice stopped while working on it", 3},
                          {"crash-once", "", 2},
                          {"exit-at-first-start", "", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        TempDir caseState;
        testsupport::FakeBridge fake(caseState.path().string());
        fake.install();
        if (std::string(c.fault) == "exit-at-first-start")
            writeFile(caseState.file("exit-at-first-start"), "");
        const std::string source = document(std::string(c.fault) + ".doc", c.fault);
        const std::string target = (out / (std::string(c.fault) + ".doc")).string();
        // A failed document must leave this earlier copy at the target as it is.
        writeFile(target, "the earlier copy");
        engine::OfficeBatch batch;
        try {
            auto opened = engine::Document::open(source);
            opened.clean({.mode = engine::Mode::Reject, .removeFrames = true});
            opened.save(target);
            EXPECT_STREQ(c.report, "") << "saved";
            EXPECT_EQ(readFile(target), "reject:{\\rtf1 " + std::string(c.fault) + "}");
        } catch (const engine::Error& error) {
            EXPECT_NE(std::string(c.report), "") << error.what();
            EXPECT_NE(std::string(error.what()).find(c.report), std::string::npos) << error.what();
            EXPECT_NE(std::string(error.what()).find(source), std::string::npos);
            EXPECT_EQ(readFile(target), "the earlier copy");
        }
        EXPECT_TRUE(testsupport::ProcessGroupGone(fake.groups().at(0)));
        EXPECT_EQ(testsupport::ZombieChildren(), 0);
        if (std::string(c.fault) == "crash-once") {
            // The new office was taken through the document's steps before the one that crashed.
            const std::string requests = fake.requests();
            const std::string steps = "open\t" + source + "\nremove-frame\t0\napply\treject\n";
            // Two copies of the steps in a row before store show that open, remove-frame and apply
            // were replayed on the new office.
            EXPECT_NE(requests.find(steps + steps + "store\t"), std::string::npos) << requests;
        }

        // clean({}) accepts, as the accept: prefix in the saved file shows.
        auto next = engine::Document::open(document("next.doc", "fine"));
        next.clean({});
        next.save((out / "next.doc").string());
        EXPECT_EQ(readFile((out / "next.doc").string()), "accept:{\\rtf1 fine}");
        EXPECT_EQ(fake.starts(), c.starts);
        EXPECT_EQ(outputFiles(), (std::vector<std::string>{std::string(c.fault) + ".doc", "next.doc"}));
        // These are removed so that the next case's outputFiles() sees only its own two files.
        fs::remove(out / "next.doc");
        fs::remove(target);
    }
}

TEST_F(OfficeSession, DocumentsOfTwoThreadsTakeTurns)
{
    engine::OfficeBatch batch;
    std::vector<std::jthread> threads;
    for (const char* name : {"a.doc", "b.doc", "c.doc", "d.doc"})
        threads.emplace_back([this, name, path = document(name, name)] {
            auto opened = engine::Document::open(path);
            opened.clean({});
            opened.save((out / name).string());
        });
    // Clearing the jthreads joins them, so all four saves have finished before the listing is
    // taken.
    threads.clear();
    EXPECT_EQ(outputFiles(), (std::vector<std::string>{"a.doc", "b.doc", "c.doc", "d.doc"}));
    // Four documents from four threads share a single office start.
    EXPECT_EQ(bridge.starts(), 1);
}

TEST_F(OfficeSession, WithoutLibreOfficeTheReportNamesWhatToInstall)
{
    ::setenv("PATH", "/nonexistent", 1);
    const std::string path = document("old.doc", "text");
    // old.doc holds RTF, and the report names RTF even though the file is called .doc. A docx
    // needs no office, so its report is empty.
    EXPECT_EQ(engine::MissingOfficeFor(path), "LibreOffice is needed for RTF documents: install libreoffice-writer");
    EXPECT_EQ(engine::MissingOfficeFor(testsupport::DocxBuilder().write(temp.path(), "new.docx")), "");
    try {
        engine::Document::open(path);
        ADD_FAILURE() << "opened";
    } catch (const engine::Error& error) {
        EXPECT_EQ(std::string(error.what()), "\"" + path +
                                                 "\" cannot be opened: LibreOffice is needed for RTF documents: "
                                                 "install libreoffice-writer.");
    }
    // Even with the fake installed again, a bridge path that does not exist is reported as
    // missing, and the check does not start the fake.
    bridge.install();
    ::setenv("CORVANEL_OFFICE_BRIDGE", (state.path() / "missing-bridge").c_str(), 1);
    EXPECT_NE(engine::MissingOfficeFor(path), "");
    EXPECT_EQ(bridge.starts(), 0);
}

} // namespace
