/*
 * Runs every .doc in the shared corpus that the manifest marks as holding tracked changes through
 * a LibreOffice bridge process, in both accept and reject mode. documentsWithChanges picks the
 * documents from the manifest, knownDifferences lists those whose stored copy may reread with
 * other text, and digestOf reduces a text to the digest the expected files hold. For each document
 * and mode the test opens the original, applies the mode, compares the text's digest, stores a
 * .doc copy, reopens that copy and checks it again. One bridge serves the whole run: it must say
 * "ready" before the first request, and after "quit" it must exit with status 0.
 */
#include "BridgeProcess.h"
#include "support/Sha256.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

namespace {

using officetest::BridgeProcess;
namespace fs = std::filesystem;

// The corpus's .doc documents with tracked changes, by their path in it.
std::vector<std::string> documentsWithChanges(const fs::path& corpus)
{
    // The manifest is tab-separated, and the first getline drops its header row. A missing
    // manifest gives an empty list, which the test's size assertion then rejects.
    std::ifstream manifest(corpus / "MANIFEST.tsv");
    std::string line;
    std::getline(manifest, line);
    std::vector<std::string> documents;
    while (std::getline(manifest, line)) {
        std::vector<std::string> columns;
        std::istringstream fields(line);
        // Splitting with getline on '\t' keeps empty fields between tabs, so a blank cell does not
        // shift the later columns.
        for (std::string field; std::getline(fields, field, '\t');)
            columns.push_back(field);
        // Rows with fewer than 11 fields are skipped rather than indexed out of range; a row
        // counts only when column 7 is ".doc", column 9 is "ok" and column 10 is "yes", and column
        // 0 is kept.
        if (columns.size() > 10 && columns[7] == ".doc" && columns[9] == "ok" && columns[10] == "yes")
            documents.push_back(columns[0]);
    }
    return documents;
}

// Each non-empty line not starting with '#' yields its text up to the first tab, or the whole line
// when it has no tab, since find gives npos and substr then takes the rest. A missing file gives
// an empty set, so every document gets the reread check.
std::set<std::string> knownDifferences(const fs::path& file)
{
    std::set<std::string> documents;
    std::ifstream list(file);
    for (std::string line; std::getline(list, line);) {
        if (!line.empty() && line[0] != '#')
            documents.insert(line.substr(0, line.find('\t')));
    }
    return documents;
}

// The expected texts are kept as the SHA-256 of the text without its trailing line ends: they are other
// projects' documents, whose text need not be copied here to check ours against it.
std::string digestOf(std::string text)
{
    // Both '\n' and '\r' are stripped from the end, so "abc\r\n" and "abc" hash alike; a text made
    // only of line ends hashes as empty.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return testsupport::Sha256Hex(text);
}

TEST(OfficeCorpus, EveryDocWithChangesComesOutCleanWithLibreOfficesOwnText)
{
    // A missing office program or corpus skips the test instead of failing it, so machines without
    // them still pass.
    const auto soffice = officetest::findSoffice();
    if (!soffice)
        GTEST_SKIP() << "soffice is not on the PATH: install libreoffice-writer to run the LibreOffice tests";
    const auto corpus = officetest::findCorpus();
    if (!corpus)
        GTEST_SKIP() << "the corpus is not beside the source tree (../shared/corpus)";
    // The expected digests and the list of known differences live under the source tree that
    // CORVANEL_SOURCE_DIR names.
    const auto expected = fs::path(std::getenv("CORVANEL_SOURCE_DIR")) / "tests/data/legacy/corpus-expected";

    const auto documents = documentsWithChanges(*corpus);
    const auto roundTripDiffers = knownDifferences(expected / "known-differences.txt");
    // This keeps an empty or reshaped manifest from passing with nothing checked.
    ASSERT_GE(documents.size(), 10u);
    testsupport::TempDir tmp;
    testsupport::TempDir work;
    BridgeProcess bridge(*soffice, tmp.path());
    ASSERT_EQ(bridge.read().status, "ready");
    for (const auto& document : documents) {
        // The expected texts are named by the path in the corpus, "/" written "__", without ".doc".
        std::string name = document.substr(0, document.size() - 4);
        for (std::size_t slash; (slash = name.find('/')) != std::string::npos;)
            name.replace(slash, 1, "__");
        // Each mode reopens the original, so the reject pass never sees the accept pass's result.
        for (const std::string mode : {"accept", "reject"}) {
            SCOPED_TRACE(document + " " + mode);
            std::ifstream file(expected / (name + "." + mode + ".sha256"));
            std::string want;
            // A missing digest file aborts the whole test, because ASSERT returns from the test
            // function and not just from this loop.
            ASSERT_TRUE(file >> want) << "no expected digest for " << name;

            auto opened = bridge.request({"open", (*corpus / document).string()});
            ASSERT_EQ(opened.status, "ok") << opened.message;
            EXPECT_EQ(opened.values["format"], "doc");
            EXPECT_EQ(bridge.request({"apply", mode}).values["changes"], "0");
            const auto text = bridge.request({"text"}).values["text"];
            // Only the first 200 characters of a mismatching text are printed, which keeps the
            // failure output short.
            EXPECT_EQ(digestOf(text), want) << text.substr(0, 200);
            const auto stored = work.path() / ("out-" + mode + ".doc");
            // Each mode stores to its own file in the work directory, and the copy is reopened
            // below to check that the stored format and state survive.
            EXPECT_EQ(bridge.request({"store", stored.string()}).status, "ok");

            auto reopened = bridge.request({"open", stored.string()});
            ASSERT_EQ(reopened.status, "ok") << reopened.message;
            EXPECT_EQ(reopened.values["format"], "doc");
            EXPECT_EQ(reopened.values["changes"], "0");
            // Documents in the known-differences list still get the format and change checks; only
            // the reread text comparison is skipped.
            if (!roundTripDiffers.contains(document)) {
                const auto reread = bridge.request({"text"}).values["text"];
                EXPECT_EQ(digestOf(reread), want) << reread.substr(0, 200);
            }
        }
    }
    // "quit" is sent without reading a reply; the process then has 30 seconds to exit with status
    // 0.
    bridge.send({"quit"});
    EXPECT_EQ(bridge.waitForExit(std::chrono::seconds(30)), 0);
}

} // namespace
