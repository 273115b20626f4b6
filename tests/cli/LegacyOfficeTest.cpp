// corvanel-batch on .doc, .dot, .rtf and .odt documents with the real LibreOffice bridge and LibreOffice,
// including an office that hangs or crashes at its first start (a stand-in soffice first on PATH).
#include "BatchProgram.h"
#include "CorpusFiles.h"
#include "engine/Engine.h"
#include "engine/document/LegacyBackend.h"
#include "engine/package/FormatDetection.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Built from the compile-time CORVANEL_SOURCE_DIR macro, so it does not depend on the environment.
const fs::path kFixtures = fs::path(CORVANEL_SOURCE_DIR) / "tests" / "data" / "legacy";
const char* const kNames[] = {"tracked.doc", "tracked.dot", "tracked.rtf", "tracked.odt"};

// The paragraphs that hold text: saving as Word 97 and reading back moves empty paragraphs around objects.
std::vector<std::string> filledParagraphs(const std::string& text)
{
    // Lines made only of spaces and tabs are dropped, and so are empty lines, since
    // find_first_not_of returns npos on them. What is left is compared in order.
    std::vector<std::string> filled = testsupport::SplitLines(text);
    std::erase_if(filled, [](const std::string& line) { return line.find_first_not_of(" \t") == std::string::npos; });
    return filled;
}

class LegacyOffice : public testing::Test
{
protected:
    // The test is skipped when the bridge was not built or soffice is in neither known place.
    // TearDown still runs after a skip.
    void SetUp() override
    {
#ifndef CORVANEL_OFFICE_BRIDGE_FOR_TESTS
        GTEST_SKIP() << "corvanel-office is not built (it needs the LibreOffice SDK, libreoffice-dev)";
#else
        if (!fs::exists("/usr/bin/soffice") && !fs::exists("/usr/lib/libreoffice/program/soffice"))
            GTEST_SKIP() << "LibreOffice is not installed (libreoffice-writer)";
        const char* path = std::getenv("PATH");
        // PATH is saved before officeFailingFirst can prefix it, so TearDown can put it back.
        m_savedPath = path != nullptr ? path : "";
        ::setenv("CORVANEL_OFFICE_BRIDGE", CORVANEL_OFFICE_BRIDGE_FOR_TESTS, 1);
        ::setenv("CORVANEL_OFFICE_TIMEOUT", "60", 1);
        fs::create_directories(in);
        fs::create_directories(out);
        // The four fixtures are copied into in, so runs never touch the files in the source tree.
        for (const char* name : kNames)
            fs::copy_file(kFixtures / name, in / name);
#endif
    }
    void TearDown() override
    {
        // PATH is restored only when a value was saved, which covers the tests that changed it.
        if (!m_savedPath.empty())
            ::setenv("PATH", m_savedPath.c_str(), 1);
        ::unsetenv("CORVANEL_OFFICE_BRIDGE");
        ::unsetenv("CORVANEL_OFFICE_TIMEOUT");
    }

    // The body text LibreOffice reads from a document, and the tracked changes it sees there.
    static std::pair<std::string, std::size_t> read(const fs::path& document)
    {
        // The format comes from the file's content, so an output can be read as whatever it
        // actually is.
        engine::LegacyBackend opened(document.string(), engine::package::DetectFormat(document.string()));
        // Returns the body text and the total count of tracked changes found in the document.
        return {opened.text(), opened.inspect().revisions.total()};
    }

    // A stand-in soffice first on PATH: at its first start it runs `first`, after that the real one.
    void officeFailingFirst(const std::string& first)
    {
        // A script named soffice in temp/bin, placed first on PATH, is found before the real one.
        const fs::path script = temp.path() / "bin" / "soffice";
        fs::create_directories(script.parent_path());
        const std::string real =
            fs::exists("/usr/bin/soffice") ? "/usr/bin/soffice" : "/usr/lib/libreoffice/program/soffice";
        std::ofstream(script) << "#!/bin/sh\n"
                              << "count=" << temp.file("starts") << "\n"
                              << "if [ ! -e \"$count\" ]; then : > \"$count\"; " << first << "; fi\n"
                              << "exec " << real << " \"$@\"\n";
        // Owner read, write and execute only: enough for the script to run.
        fs::permissions(script, fs::perms::owner_all);
        ::setenv("PATH", (script.parent_path().string() + ":" + m_savedPath).c_str(), 1);
    }

    // temp must be declared before in and out, because members are initialised in declaration
    // order and both paths are built from temp.path().
    testsupport::TempDir temp;
    fs::path in = temp.path() / "in";
    fs::path out = temp.path() / "out";

private:
    std::string m_savedPath;
};

TEST_F(LegacyOffice, CleansEveryFormatInItsOwnFormatInBothModes)
{
    // The fixture must hold tracked changes with both texts, or the mode checks below would prove
    // nothing.
    const auto [original, changes] = read(in / "tracked.doc");
    ASSERT_GT(changes, 0u);
    ASSERT_NE(original.find("added"), std::string::npos) << original;
    ASSERT_NE(original.find("removed"), std::string::npos) << original;
    // Both modes write into the same out folder, so the reject run replaces the accept run's
    // files.
    for (const std::string mode : {"accept", "reject"}) {
        SCOPED_TRACE(mode);
        const auto result =
            testsupport::RunBatchProgram({mode, "--output", out.string(), in.string()}, temp.path().string());
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.err, "");
        for (const char* name : kNames) {
            SCOPED_TRACE(name);
            // Each output keeps its input's format, as detected from the content.
            EXPECT_EQ(engine::package::DetectFormat((out / name).string()),
                      engine::package::DetectFormat((in / name).string()));
            const auto [text, left] = read(out / name);
            EXPECT_EQ(left, 0u);
            EXPECT_EQ(text.find("added") != std::string::npos, mode == "accept") << text;
            EXPECT_EQ(text.find("removed") != std::string::npos, mode == "reject") << text;
            EXPECT_NE(text.find("Second paragraph."), std::string::npos) << text;
        }
        // No leftover file with the program's temporary prefix remains in the output folder.
        for (const auto& entry : fs::directory_iterator(out))
            EXPECT_FALSE(entry.path().filename().string().starts_with(".corvanel-")) << entry.path();
    }
}

TEST_F(LegacyOffice, InspectNamesThePeopleAndKindsOfChangesLibreOfficeSees)
{
    const fs::path document = kFixtures / "changes.doc"; // Ann's insertions and deletions, Bob's comment
    // The --json report goes to stdout and is parsed. For this document the run exits 1.
    const auto result = testsupport::RunBatchProgram({"inspect", "--json", document.string()}, temp.path().string());
    EXPECT_EQ(result.status, 1) << result.err;
    const auto report = nlohmann::json::parse(result.out);
    EXPECT_EQ(report.at("changes").at("total"), 6);
    EXPECT_EQ(report.at("changes").at("byKind").at("insertions"), 3);
    EXPECT_EQ(report.at("changes").at("byKind").at("deletions"), 3);
    EXPECT_EQ(report.at("changes").at("byStory").at("main").at("total"), 6);
    EXPECT_EQ(report.at("comments"), 1);
    const auto people = report.at("people");
    // Exactly two people. The first is credited only with revisions and the second only with
    // comments.
    ASSERT_EQ(people.size(), 2u) << people;
    EXPECT_EQ(people[0].at("name"), "Ann");
    EXPECT_EQ(people[0].at("where"), nlohmann::json::array({"revisions"}));
    EXPECT_EQ(people[1].at("name"), "Bob");
    EXPECT_EQ(people[1].at("where"), nlohmann::json::array({"comments"}));
}

TEST_F(LegacyOffice, AnOfficeThatHangsAtItsFirstStartCostsOnlyTheFirstDocumentAndOneThatCrashesNone)
{
    struct Case
    {
        const char* name;
        const char* first;
        const char* report; // empty: the first document is opened again in a new office and saved
    };
    // A sleeping first start makes the office hang until the timeout. A self-sent SEGV makes it
    // crash at once. An empty report means no document is lost.
    const Case cases[] = {{"hang", "sleep 1000", "within 20 s"}, {"crash", "kill -SEGV $$", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The starts file is removed so the script fails again on this case's first start, and the
        // old outputs are cleared.
        fs::remove(temp.path() / "starts");
        for (const auto& entry : fs::directory_iterator(out))
            fs::remove(entry.path());
        officeFailingFirst(c.first);
        ::setenv("CORVANEL_OFFICE_TIMEOUT", "20", 1);
        const auto result = testsupport::RunBatchProgram({"accept", "--jobs", "1", "--output", out.string(),
                                                          (in / "tracked.doc").string(), (in / "tracked.rtf").string(),
                                                          (in / "tracked.odt").string()},
                                                         temp.path().string());
        // A case with a report expects the first document to be lost: exit 1, one or more lines
        // about tracked.doc, and no tracked.doc output.
        const bool firstLost = *c.report != '\0';
        EXPECT_EQ(result.status, firstLost ? 1 : 0) << result.err;
        const auto errors = testsupport::SplitLines(result.err);
        ASSERT_EQ(errors.empty(), !firstLost) << result.err;
        for (const auto& error : errors)
            EXPECT_EQ(error.rfind("corvanel-batch: " + (in / "tracked.doc").string() + ": ", 0), 0u) << error;
        if (firstLost) {
            EXPECT_NE(errors[0].find(c.report), std::string::npos) << errors[0];
        }
        EXPECT_EQ(fs::exists(out / "tracked.doc"), !firstLost);
        for (const char* name : {"tracked.doc", "tracked.rtf", "tracked.odt"}) {
            SCOPED_TRACE(name);
            // Only tracked.doc may be missing. Every other document must have been saved by a
            // later office.
            if (!fs::exists(out / name)) {
                EXPECT_STREQ(name, "tracked.doc");
                continue;
            }
            const auto [text, left] = read(out / name);
            EXPECT_EQ(left, 0u);
            // These runs accept, so deleted text must be gone.
            EXPECT_EQ(text.find("removed"), std::string::npos) << text;
        }
    }
}

// The corpus's Word 97 documents with tracked changes; empty when the corpus is absent.
std::vector<fs::path> corpusDocuments()
{
    std::vector<fs::path> documents;
    // CorpusFolder gives nothing when the corpus is absent, and the vector then stays empty. Only
    // documents that have revisions and the .doc extension are kept, joined onto the corpus path.
    if (const auto corpus = corpus::CorpusFolder())
        for (const auto& relpath : corpus::DocumentsWithRevisions(*corpus, {".doc"}))
            documents.push_back(*corpus / relpath);
    return documents;
}

TEST_F(LegacyOffice, CorpusDocumentsComeOutAsLibreOfficeCleansThem)
{
    const auto documents = corpusDocuments();
    if (documents.empty())
        GTEST_SKIP() << "the corpus is not beside the clone (../shared/corpus)";
    for (const std::string mode : {"accept", "reject"}) {
        SCOPED_TRACE(mode);
        for (const auto& entry : fs::directory_iterator(out))
            fs::remove(entry.path());
        // All corpus documents go into one run per mode, so they share the program's office
        // handling.
        std::vector<std::string> args{mode, "--output", out.string()};
        for (const auto& document : documents)
            args.push_back(document.string());
        const auto result = testsupport::RunBatchProgram(args, temp.path().string());
        EXPECT_EQ(result.status, 0) << result.err;
        for (const auto& document : documents) {
            SCOPED_TRACE(document.string());
            const fs::path output = out / document.filename();
            ASSERT_TRUE(fs::exists(output));
            // Every output stays in the same legacy format as its source.
            EXPECT_EQ(engine::package::DetectFormat(output.string()), engine::package::FileFormat::Word97);
            const auto [text, left] = read(output);
            EXPECT_EQ(left, 0u);
            // LibreOffice's own result: the same document with its frames removed (their text joins the
            // body) and every change applied in the office.
            engine::LegacyBackend source(document.string(), engine::package::FileFormat::Word97);
            // Frame 0 is taken again on each pass, since removing a frame shifts the rest down,
            // until none remain.
            while (source.frameCount() > 0)
                source.removeFrame(source.frame(0));
            source.applyRevisions(source.documentStories(),
                                  mode == "accept" ? engine::Mode::Accept : engine::Mode::Reject);
            // Only lines with text are compared, since empty paragraphs may move during the round
            // trip.
            EXPECT_EQ(filledParagraphs(text), filledParagraphs(source.text()));
        }
    }
}

} // namespace
