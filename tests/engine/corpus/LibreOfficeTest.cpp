// The corpus packages without a Word result beside them, end to end through the object model, compared with
// the texts (body, text boxes, notes) of LibreOffice's own accept/reject results kept in expected/ (see
// derive-expected).
#include "CorpusFiles.h"
#include "EngineRun.h"
#include "support/DocxBuilder.h"
#include "support/Sha256.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

fs::path ExpectedFolder()
{
    // The tests/engine/corpus/expected folder under the directory named by the environment
    // variable, or under the working directory when it is unset.
    const char* source = std::getenv("CORVANEL_SOURCE_DIR");
    return fs::path(source ? source : ".") / "tests" / "engine" / "corpus" / "expected";
}

// One manifest row. keptAs says how LibreOffice's text is stored: "text" as a .txt file, "sha256"
// as a .sha256 digest; anything else means there is no reference to compare with.
struct Expectation
{
    std::string relpath, mode, keptAs;
};

// expected/MANIFEST.tsv: relpath, mode, kept as (text, sha256 or none), note.
std::vector<Expectation> ReadExpectations()
{
    std::vector<Expectation> rows;
    std::ifstream in(ExpectedFolder() / "MANIFEST.tsv");
    // A missing manifest yields no rows, which the test treats as fatal. Blank and '#' lines are
    // skipped, absent columns stay empty strings, and the note column is not read.
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::stringstream row(line);
        Expectation expectation;
        std::getline(row, expectation.relpath, '\t');
        std::getline(row, expectation.mode, '\t');
        std::getline(row, expectation.keptAs, '\t');
        rows.push_back(expectation);
    }
    return rows;
}

std::string ReadFile(const fs::path& path)
{
    // Binary mode keeps the bytes exactly, with no line-ending translation, so texts and digests
    // compare byte for byte; a missing file reads as empty.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::stringstream in(text);
    // std::getline drops each '\n', and a final newline adds no empty line: "a\n\nb\n" gives "a",
    // "" and "b".
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Empty when equal, otherwise the first differing line of each side.
std::string FirstDifference(const std::string& ours, const std::string& theirs)
{
    if (ours == theirs)
        return {};
    const auto mine = Lines(ours), reference = Lines(theirs);
    std::size_t i = 0;
    while (i < mine.size() && i < reference.size() && mine[i] == reference[i])
        ++i;
    std::ostringstream text;
    text << mine.size() << " lines vs LibreOffice's " << reference.size() << ", first difference at line " << i + 1;
    // When one side is a prefix of the other, only the longer side has a line at i to show; each
    // shown line is cut to 80 characters.
    if (i < mine.size())
        text << " ours \"" << mine[i].substr(0, 80) << "\"";
    if (i < reference.size())
        text << " LibreOffice \"" << reference[i].substr(0, 80) << "\"";
    return text.str();
}

// Empty when our text matches the kept expectation, otherwise what differs.
std::string CompareWithExpected(const std::string& ours, const Expectation& expectation)
{
    // The reference lives at expected/<mode>/<relpath>, with .txt or .sha256 appended.
    const auto base = ExpectedFolder() / expectation.mode / expectation.relpath;
    if (expectation.keptAs == "sha256") {
        const auto expected = Lines(ReadFile(base.string() + ".sha256"));
        const auto digest = testsupport::Sha256Hex(ours);
        // The first line of the digest file must equal the hex digest of our text exactly; a
        // missing or empty file never matches.
        if (!expected.empty() && expected.front() == digest)
            return {};
        return "sha256 of our text " + digest + " differs from LibreOffice's";
    }
    // Any keptAs other than "sha256" is compared as stored text; the test passes only "text" or
    // "sha256" here.
    return FirstDifference(ours, ReadFile(base.string() + ".txt"));
}

// Checks Sha256Hex against fixed digests for the empty input, a three-byte input, a 56-byte input
// and 1000 bytes, which span several 64-byte blocks.
TEST(CorpusLibreOffice, DigestsMatchSha256sum)
{
    const struct
    {
        std::string data, digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000, 'a'), "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(testsupport::Sha256Hex(c.data), c.digest) << c.data.size() << " bytes";
}

TEST(CorpusLibreOffice, TextKeepsWhatBothSidesWriteAlike)
{
    testsupport::TempDir temp;
    // The package exercises each normalisation rule. Runs of spaces collapse and a paragraph of
    // spaces is dropped. The text box held in both Choice and Fallback appears once, only under
    // its heading. Footnote 5, never referenced, is left out.
    const auto package =
        testsupport::DocxBuilder()
            .body("<w:p><w:r><w:t xml:space=\"preserve\">  Two   words </w:t></w:r></w:p>"
                  "<w:p><w:r><w:t xml:space=\"preserve\">  </w:t></w:r></w:p>"
                  "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>a</w:t><w:tab/><w:t>b</w:t></w:r></w:p>"
                  "</w:tc></w:tr></w:tbl>"
                  "<w:p><w:r><mc:AlternateContent><mc:Choice Requires=\"wps\"><w:drawing>"
                  "<w:txbxContent><w:p><w:r><w:t>box</w:t></w:r></w:p></w:txbxContent>"
                  "</w:drawing></mc:Choice><mc:Fallback><w:pict><w:txbxContent><w:p><w:r>"
                  "<w:t>box</w:t></w:r></w:p></w:txbxContent></w:pict></mc:Fallback>"
                  "</mc:AlternateContent><w:t>after</w:t></w:r></w:p>"
                  "<w:p><w:r><w:t>page</w:t><w:br w:type=\"page\"/><w:t>two</w:t><w:br/><w:t>same</w:t></w:r></w:p>"
                  "<w:p><w:r><w:t>On\u200b</w:t></w:r><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>"
                  "<w:r><w:instrText> DATE \\@ \"d/M/yyyy\"</w:instrText></w:r>"
                  "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>7/2/</w:t></w:r>"
                  "<w:r><w:t>2020</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r>"
                  "<w:fldSimple w:instr=\"SEQ Table\"><w:r><w:t>3</w:t></w:r></w:fldSimple>"
                  "<w:fldSimple w:instr=\"REF x\"><w:r><w:t>kept</w:t></w:r></w:fldSimple></w:p>"
                  "<w:p><w:r><w:footnoteReference w:id=\"6\"/></w:r><w:r><w:footnoteReference "
                  "w:id=\"7\"/></w:r></w:p>")
            .footnotes("<w:footnote w:id=\"5\"><w:p><w:r><w:t>unused</w:t></w:r></w:p></w:footnote>"
                       "<w:footnote w:id=\"7\"><w:p><w:r><w:t>second</w:t></w:r></w:p></w:footnote>"
                       "<w:footnote w:id=\"6\"><w:p><w:r><w:t>first</w:t></w:r></w:p></w:footnote>")
            .header("header1.xml", "<w:p><w:r><w:t xml:space=\"preserve\">Page </w:t></w:r><w:fldSimple "
                                   "w:instr=\" PAGE \"><w:r><w:t>4</w:t></w:r></w:fldSimple></w:p>")
            .footer("footer1.xml", "<w:p><w:r><w:t>Corvanel</w:t></w:r></w:p>")
            .write(temp.path(), "text.docx");
    // In the traced result, the cell's tab reads as a space. The page break ends "page" while the
    // plain break joins "two" and "same", and the zero-width space vanishes. DATE, SEQ and PAGE
    // results become "[field]" but REF keeps "kept". Footnotes follow the reference order, 6 then
    // 7, and the headers and footers sort "Corvanel" before "Page [field]".
    EXPECT_EQ(corpus::NormalisedText(package),
              "Two words\na b\nafter\npage\ntwosame\nOn [field] [field] kept\n== text "
              "boxes\nbox\n== footnotes\nfirst\nsecond\n== headers and footers\nCorvanel\nPage [field]\n");
    // A package that does not exist gives nothing rather than an empty text.
    EXPECT_EQ(corpus::NormalisedText(temp.path() / "missing.docx"), std::nullopt);
}

TEST(CorpusLibreOffice, TextsMatchLibreOfficesResults)
{
    const auto folder = corpus::CorpusFolder();
    if (!folder)
        GTEST_SKIP() << "the shared corpus (../shared/corpus beside the source tree) is absent";
    const auto expectations = ReadExpectations();
    // ASSERT ends the test here, since with no manifest there is nothing to compare.
    ASSERT_FALSE(expectations.empty()) << "no expected/MANIFEST.tsv: run tests/engine/corpus/derive-expected";
    const auto listed = corpus::ReadKnownDifferences("libreoffice-differences.txt");
    testsupport::TempDir temp;
    int compared = 0, equal = 0, differsListed = 0, noReference = 0, skipped = 0;
    for (const auto& expectation : expectations) {
        // Rows without a stored reference are counted and never run.
        if (expectation.keptAs != "text" && expectation.keptAs != "sha256") {
            ++noReference;
            continue;
        }
        const auto input = *folder / expectation.relpath;
        // Any mode other than "accept" runs as reject.
        const bool accept = expectation.mode == "accept";
        const std::string key = expectation.relpath + "\t" + expectation.mode;
        const auto output = temp.path() / expectation.mode / input.filename();
        fs::create_directories(output.parent_path());
        std::string problem;
        try {
            if (corpus::AcceptOrRejectAll(input, output, accept) == corpus::EngineRun::PasswordProtected) {
                ++skipped;
                continue;
            }
            const auto ours = corpus::NormalisedText(output);
            // Our saved package goes through the same normalisation as LibreOffice's results, so
            // only the normalised texts are compared.
            problem = ours ? CompareWithExpected(*ours, expectation) : "our saved package cannot be read";
        } catch (const std::exception& error) {
            problem = std::string("failed: ") + error.what();
        }
        // compared counts every run that was not skipped, failures and exceptions included.
        ++compared;
        equal += problem.empty();
        std::cout << (problem.empty() ? "ok      " : "DIFFERS ") << key << (problem.empty() ? "" : "\t") << problem
                  << "\n";
        // A listed key that now matches is only printed and never fails the test.
        if (problem.empty() && listed.contains(key))
            std::cout << "        listed in libreoffice-differences.txt but now equal: " << key << "\n";
        if (!problem.empty()) {
            // Listed differences are tallied; any other difference fails the test.
            if (listed.contains(key))
                ++differsListed;
            else
                ADD_FAILURE() << "new difference from LibreOffice: " << key << ": " << problem;
        }
    }
    std::cout << "LibreOffice texts: " << compared << " compared, " << equal << " equal, " << differsListed
              << " differ as listed, " << noReference << " without a LibreOffice reference, " << skipped
              << " skipped as password-protected\n";
}

} // namespace
