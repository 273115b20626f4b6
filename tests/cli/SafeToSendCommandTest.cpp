// corvanel-batch inspect end to end: the built program run over documents made in the test.
#include "BatchProgram.h"
#include "CorpusFiles.h"
#include "common/TerminalText.h"
#include "support/DocxBuilder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

namespace {

using Args = std::vector<std::string>;
using testsupport::DocxBuilder;

// Package relationships naming both word/document.xml and docProps/core.xml. Under the Open
// Packaging Conventions, a part is found through these relationships, so createdBy writes this as
// _rels/.rels next to the core.xml part it adds.
const std::string kCoreRelationships =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>)"
    R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties" Target="docProps/core.xml"/>)"
    R"(</Relationships>)";

// A document whose core properties name creator (XML text) and nobody else.
DocxBuilder createdBy(const std::string& creator)
{
    DocxBuilder builder;
    // The creator text is spliced into the XML unescaped, so callers pass XML text. Character
    // references such as &#27; reach the parser and become characters of the creator name, which
    // the control-character test relies on.
    builder.part("_rels/.rels", kCoreRelationships)
        .part("docProps/core.xml",
              R"(<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties")"
              R"( xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:creator>)" +
                  creator + "</dc:creator></cp:coreProperties>");
    return builder;
}

// Each document is inspected alone. Status 0 means nothing was found, 1 means something was found
// or the input was unreadable, and 2 means the command line was wrong.
TEST(CorvanelBatchInspect, ExitStatusSaysWhetherTheBatchIsSafeToSend)
{
    testsupport::TempDir temp;
    const std::string unreadable = temp.file("broken.docx");
    std::ofstream(unreadable) << "not a package";
    // A name for the trace, the document to write, options placed before the path, and the
    // expected exit status.
    struct Case
    {
        const char* name;
        DocxBuilder document;
        Args options;
        int status;
    };
    // Insertions, a comment or a creator name in the core properties fail without options.
    // Tracking switched on in settings passes unless --strict is given, and a clean document
    // passes either way.
    const Case cases[] = {
        {"clean", DocxBuilder(), {}, 0},
        {"tracked change",
         DocxBuilder().body(R"(<w:p><w:ins w:id="1"><w:r><w:t>new</w:t></w:r></w:ins></w:p>)"),
         {},
         1},
        {"comment only", DocxBuilder().comments(R"(<w:comment w:id="0"><w:p/></w:comment>)"), {}, 1},
        {"author only in core properties", createdBy("Ann Author"), {}, 1},
        {"tracking on only", DocxBuilder().settings("<w:trackRevisions/>"), {}, 0},
        {"tracking on, strict", DocxBuilder().settings("<w:trackRevisions/>"), {"--strict"}, 1},
        {"hidden text, strict",
         DocxBuilder().body(R"(<w:p><w:r><w:rPr><w:vanish/></w:rPr></w:r></w:p>)"),
         {"--strict"},
         1},
        {"clean, strict", DocxBuilder(), {"--strict"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Args args{"inspect"};
        // Options go between the subcommand and the path, as in "inspect --strict <path>".
        args.insert(args.end(), c.options.begin(), c.options.end());
        // Every case writes the same name, doc.docx, in the same temporary folder.
        args.push_back(c.document.write(temp.path(), "doc.docx"));
        const auto result = testsupport::RunBatchProgram(args, temp.path().string());
        EXPECT_EQ(result.status, c.status) << result.out << result.err;
        // Stderr stays empty even when the status is 1, so findings are reported only on stdout.
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(testsupport::SplitLines(result.out).size(), 2U) << result.out; // the document's line and the summary
    }
    // A file that is not a package gives status 1, the same as a finding, but its message goes to
    // stderr.
    const auto broken = testsupport::RunBatchProgram({"inspect", unreadable}, temp.path().string());
    EXPECT_EQ(broken.status, 1);
    // rfind with start position 0 can only match at offset 0, so this is a starts-with test. The
    // message must begin "corvanel-batch: <path>: " followed by the reason.
    EXPECT_EQ(broken.err.rfind("corvanel-batch: " + unreadable + ": ", 0), 0U) << broken.err;
    // The cases are no path at all, --output (which only accept is given here), and an unknown
    // option. Each must exit 2 and print nothing on stdout.
    for (const Args& usage : {Args{"inspect"}, Args{"inspect", "--output", "o", "a.docx"}, Args{"inspect", "--fast"}}) {
        const auto result = testsupport::RunBatchProgram(usage, temp.path().string());
        EXPECT_EQ(result.status, 2) << result.err;
        EXPECT_EQ(result.out, "");
    }
}

TEST(CorvanelBatchInspect, JsonLinesParseAndKeepTheInputOrder)
{
    testsupport::TempDir temp;
    std::string longBody;
    // There are 20000 paragraphs, each holding one insertion by the same author, so this document
    // is slow to inspect and its counts are known exactly.
    for (int i = 0; i < 20000; ++i)
        longBody += R"(<w:p><w:ins w:id="1" w:author="Ann"><w:r><w:t>slow</w:t></w:r></w:ins></w:p>)";
    // The first document takes longest, so a second job finishes the others before it.
    Args args{"inspect", "--json", "--jobs", "2", DocxBuilder().body(longBody).write(temp.path(), "long.docx")};
    // Six small documents, d0.docx to d5.docx, each with its own creator name.
    for (int i = 0; i < 6; ++i)
        args.push_back(createdBy("Writer " + std::to_string(i)).write(temp.path(), "d" + std::to_string(i) + ".docx"));
    const std::string unreadable = temp.file("broken.docx");
    std::ofstream(unreadable) << "not a package";
    // The unreadable file comes last. With 4 leading arguments and 8 paths, args.size() is 12.
    args.push_back(unreadable);

    const auto result = testsupport::RunBatchProgram(args, temp.path().string());
    // Findings and the unreadable file each make the status 1.
    EXPECT_EQ(result.status, 1);
    const auto objects = testsupport::SplitLines(result.out);
    // There is one object per path: 12 - 4 = 8 lines. Object i belongs to args[i + 4], so the
    // order must match the input even though the first job finishes last.
    ASSERT_EQ(objects.size(), args.size() - 4) << result.out;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        SCOPED_TRACE(objects[i]);
        const auto json = nlohmann::json::parse(objects[i]);
        EXPECT_EQ(json.at("path"), args[i + 4]);
        // For an unreadable input, only ok false and a string error are required.
        if (args[i + 4] == unreadable) {
            EXPECT_EQ(json.at("ok"), false);
            EXPECT_TRUE(json.at("error").is_string());
            continue;
        }
        EXPECT_EQ(json.at("ok"), true);
        // Every readable object carries all these keys even when nothing was found in it.
        for (const char* key : {"changes", "comments", "people", "tracking", "hiddenText", "protection",
                                "protectionPassword", "variables", "customProperties"})
            EXPECT_TRUE(json.contains(key)) << key;
        // All nine stories appear in byStory, including those with no changes.
        for (const char* story :
             {"main", "headers", "footers", "footnotes", "endnotes", "comments", "textBoxes", "styles", "numbering"})
            EXPECT_TRUE(json.at("changes").at("byStory").contains(story)) << story;
        // Object 0 is long.docx: 20000 insertions, all in the main story. The one author appears
        // once in people, with where ["revisions"].
        if (i == 0) {
            EXPECT_EQ(json.at("changes").at("total"), 20000);
            EXPECT_EQ(json.at("changes").at("byStory").at("main").at("insertions"), 20000);
            EXPECT_EQ(json.at("people"), nlohmann::json::parse(R"([{"name":"Ann","where":["revisions"]}])"));
        } else {
            // For i >= 1, object i is d(i-1).docx. For example, i = 3 is d2.docx, whose creator is
            // "Writer 2", found in the core properties.
            EXPECT_EQ(json.at("people").at(0).at("name"), "Writer " + std::to_string(i - 1));
            EXPECT_EQ(json.at("people").at(0).at("where"), nlohmann::json::parse(R"(["creator"])"));
        }
    }
}

TEST(CorvanelBatchInspect, NamesWithControlCharactersAreQuotedInText)
{
    testsupport::TempDir temp;
    // The XML parser turns &#27; into ESC and &#10; into a newline. The creator is therefore the
    // raw text compared on the last line of this test.
    const std::string path = createdBy("Eve&#27;[31mRed&#10;rm").write(temp.path(), "doc.docx");
    const auto result = testsupport::RunBatchProgram({"inspect", path}, temp.path().string());
    EXPECT_EQ(result.status, 1);
    // No raw ESC byte may reach stdout in the text report.
    EXPECT_EQ(result.out.find('\033'), std::string::npos) << result.out;
    const auto report = testsupport::SplitLines(result.out);
    ASSERT_EQ(report.size(), 2U) << result.out;
    // The document's line shows the name through QuotedForTerminal, followed by " (creator)".
    EXPECT_NE(report[0].find(common::QuotedForTerminal("Eve\033[31mRed\nrm") + " (creator)"), std::string::npos)
        << report[0];
}

} // namespace

namespace {

TEST(CorvanelBatchInspect, CorpusDocumentsWithTrackedChangesAreFlagged)
{
    // Without the shared corpus beside the clone, the test is skipped rather than failed.
    const auto corpus = corpus::CorpusFolder();
    if (!corpus)
        GTEST_SKIP() << "no document corpus (../shared/corpus beside the clone)";
    testsupport::TempDir temp;
    // Every document of the corpus in one run: one object each, the unreadable ones too.
    const auto all =
        testsupport::RunBatchProgram({"inspect", "--json", "--jobs", "2", corpus->string()}, temp.path().string());
    EXPECT_EQ(all.status, 1);
    std::map<std::string, nlohmann::json> byPath;
    for (const auto& line : testsupport::SplitLines(all.out)) {
        const auto object = nlohmann::json::parse(line);
        // Every line is either a success or carries an error string.
        EXPECT_TRUE(object.at("ok") == true || object.at("error").is_string()) << line;
        // emplace returns false for a path already seen, so each document must be reported exactly
        // once.
        EXPECT_TRUE(byPath.emplace(object.at("path").get<std::string>(), object).second) << line;
    }
    // These paths are relative to the corpus. Joined with the corpus folder, they must equal the
    // path text the program printed, or find misses.
    const auto packages = corpus::PackagesWithRevisions(*corpus);
    ASSERT_FALSE(packages.empty());
    for (const auto& relpath : packages) {
        SCOPED_TRACE(relpath);
        const std::string path = (*corpus / relpath).string();
        const auto found = byPath.find(path);
        ASSERT_NE(found, byPath.end());
        EXPECT_EQ(found->second.at("ok"), true);
        EXPECT_GT(found->second.at("changes").at("total").get<std::size_t>(), 0U);
    }
    // Each of them alone makes the status 1.
    for (std::size_t i = 0; i < packages.size(); i += 25) {
        const auto one =
            testsupport::RunBatchProgram({"inspect", (*corpus / packages[i]).string()}, temp.path().string());
        EXPECT_EQ(one.status, 1) << packages[i] << "\n" << one.out << one.err;
    }
}

TEST(CorvanelBatchInspect, CorpusCleanedWithBothRemovalsIsSafeToSend)
{
    const auto corpus = corpus::CorpusFolder();
    if (!corpus)
        GTEST_SKIP() << "no document corpus (../shared/corpus beside the clone)";
    testsupport::TempDir temp;
    const auto output = temp.path() / "out";
    std::filesystem::create_directory(output);
    // Tracked changes are accepted, comments and personal information are removed, and results are
    // written into the out folder.
    Args clean = {"accept", "--remove-comments", "--remove-personal-info", "--jobs", "2", "--output", output.string()};
    for (const auto& relpath : corpus::PackagesWithRevisions(*corpus))
        clean.push_back((*corpus / relpath).string());
    const auto cleaned = testsupport::RunBatchProgram(clean, temp.path().string());
    // Documents protected against editing are reported and not saved; every other one is.
    ASSERT_LE(cleaned.status, 1) << cleaned.err;
    const auto inspected =
        testsupport::RunBatchProgram({"inspect", "--jobs", "2", output.string()}, temp.path().string());
    EXPECT_EQ(inspected.status, 0) << inspected.out << inspected.err;
    // The summary must count no documents with findings and none unreadable.
    EXPECT_NE(inspected.out.find(" 0 with tracked changes, comments or names, 0 not readable"), std::string::npos)
        << inspected.out;
}

} // namespace
