// The engine's read-only inspection: what a document holds that should not leave the house, and where.
#include "engine/Engine.h"
#include "support/ContentsText.h"
#include "support/DocxBuilder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace {

using engine::StoryKind;
using testsupport::DocxBuilder;
using testsupport::TempDir;

std::string ins(const std::string& author, const std::string& text)
{
    return R"(<w:ins w:id="1" w:author=")" + author + R"(" w:date="2024-01-01T00:00:00Z"><w:r><w:t>)" + text +
           "</w:t></w:r></w:ins>";
}

std::string paragraph(const std::string& inner)
{
    return "<w:p>" + inner + "</w:p>";
}

const std::string kPackageRelationships =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>)"
    R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties" Target="docProps/core.xml"/>)"
    R"(<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties" Target="docProps/app.xml"/>)"
    R"(<Relationship Id="rId4" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/custom-properties" Target="docProps/custom.xml"/>)"
    R"(</Relationships>)";

// Properties parts as Word writes them, with these names in them.
DocxBuilder withProperties(DocxBuilder builder, const std::string& creator, const std::string& company)
{
    return builder.part("_rels/.rels", kPackageRelationships)
        .part("docProps/core.xml",
              R"(<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties")"
              R"( xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:title>Plan</dc:title><dc:creator>)" +
                  creator + R"(</dc:creator><cp:lastModifiedBy>Bob Editor</cp:lastModifiedBy></cp:coreProperties>)")
        .part("docProps/app.xml",
              R"(<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/extended-properties">)"
              R"(<Application>Microsoft Office Word</Application><Company>)" +
                  company + R"(</Company><Manager>Carol Boss</Manager></Properties>)")
        .part(
            "docProps/custom.xml",
            R"(<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/custom-properties")"
            R"( xmlns:vt="http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes">)"
            R"(<property fmtid="{D5CDD505-2E9C-101B-9397-08002B2CF9AE}" pid="2" name="Client"><vt:lpwstr>X</vt:lpwstr></property>)"
            R"(</Properties>)");
}

// One of everything inspection reports, each in a place of its own.
DocxBuilder everything()
{
    const std::string textBox = R"(<w:r><w:pict><v:shape><v:textbox><w:txbxContent>)" +
                                paragraph(ins("Tess Box", "boxed")) +
                                R"(</w:txbxContent></v:textbox></v:shape></w:pict></w:r>)";
    const std::string body =
        paragraph(ins("Ann Author", "new") +
                  R"(<w:del w:id="2" w:author="Dan Del"><w:r><w:delText>old</w:delText></w:r></w:del>)") +
        paragraph(
            R"(<w:moveFromRangeStart w:id="3" w:author="Mo Mover" w:name="m1"/><w:moveFrom w:id="4" w:author="Mo Mover"><w:r><w:t>moved</w:t></w:r></w:moveFrom><w:moveFromRangeEnd w:id="3"/>)") +
        paragraph(
            R"(<w:moveToRangeStart w:id="5" w:author="Mo Mover" w:name="m1"/><w:moveTo w:id="6" w:author="Mo Mover"><w:r><w:t>moved</w:t></w:r></w:moveTo><w:moveToRangeEnd w:id="5"/>)") +
        paragraph(
            R"(<w:r><w:rPr><w:b/><w:rPrChange w:id="7" w:author="Fay Format"><w:rPr><w:vanish/></w:rPr></w:rPrChange></w:rPr><w:t>bold</w:t></w:r>)") +
        paragraph(
            R"(<w:r><w:rPr><w:vanish/></w:rPr><w:t>hidden</w:t></w:r><w:r><w:rPr><w:vanish w:val="0"/></w:rPr><w:t>shown</w:t></w:r>)") +
        R"(<w:tbl><w:tr><w:trPr><w:ins w:id="8" w:author="Ann Author"/></w:trPr><w:tc><w:tcPr><w:cellIns w:id="9" w:author="Ann Author"/></w:tcPr>)" +
        paragraph("<w:r><w:t>cell</w:t></w:r>") + "</w:tc></w:tr></w:tbl>" + paragraph(textBox) +
        paragraph(
            R"(<w:commentRangeStart w:id="0"/><w:r><w:t>noted</w:t></w:r><w:commentRangeEnd w:id="0"/><w:r><w:commentReference w:id="0"/></w:r>)");
    DocxBuilder builder;
    builder.body(body)
        .header("header1.xml", paragraph(ins("Hal Header", "head")))
        .footer("footer1.xml", paragraph(ins("Fred Footer", "foot")))
        .footnotes(R"(<w:footnote w:id="1">)" + paragraph(ins("Nia Note", "note")) + "</w:footnote>")
        .comments(R"(<w:comment w:id="0" w:author="Cy Commenter" w:initials="CC">)" +
                  paragraph(ins("Ann Author", "reply")) + "</w:comment>")
        .styles(R"(<w:style w:type="character" w:styleId="Secret"><w:rPr><w:vanish/></w:rPr></w:style>)")
        .settings(R"(<w:trackRevisions/><w:docVars><w:docVar w:name="Matter" w:val="42"/></w:docVars>)")
        .related(
            "people.xml", "application/vnd.openxmlformats-officedocument.wordprocessingml.people+xml",
            "http://schemas.microsoft.com/office/2011/relationships/people",
            R"(<w15:people xmlns:w15="http://schemas.microsoft.com/office/word/2012/wordml">)"
            R"(<w15:person w15:author="Cy Commenter"><w15:presenceInfo w15:providerId="None" w15:userId="Cy"/></w15:person>)"
            R"(<w15:person w15:author="Pam People"/></w15:people>)");
    return withProperties(builder, "Ann Author", "Acme Ltd");
}

std::string wholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> whereFound(const engine::Contents& contents, const std::string& name)
{
    for (const auto& person : contents.people)
        if (person.name == name)
            return person.where;
    return {};
}

TEST(EngineInspect, ReportsEveryItemWhereItIs)
{
    TempDir dir;
    const auto contents = engine::Document::open(everything().write(dir.path(), "in.docx")).inspect();

    const auto& main = contents.changesIn(StoryKind::Main);
    EXPECT_EQ(main.insertions, 1U);
    EXPECT_EQ(main.deletions, 1U);
    EXPECT_EQ(main.moves, 2U);
    EXPECT_EQ(main.formatting, 1U);
    EXPECT_EQ(main.tableRows, 1U);
    EXPECT_EQ(main.tableCells, 1U);
    EXPECT_EQ(main.other, 0U);
    struct Story
    {
        StoryKind kind;
        std::size_t insertions;
    };
    for (const Story story :
         {Story{StoryKind::Headers, 1}, Story{StoryKind::Footers, 1}, Story{StoryKind::Footnotes, 1},
          Story{StoryKind::Endnotes, 0}, Story{StoryKind::Comments, 1}, Story{StoryKind::TextBoxes, 1},
          Story{StoryKind::Styles, 0}}) {
        SCOPED_TRACE(engine::StoryKindName(story.kind));
        EXPECT_EQ(contents.changesIn(story.kind).insertions, story.insertions);
        EXPECT_EQ(contents.changesIn(story.kind).total(), story.insertions);
    }
    EXPECT_EQ(contents.revisions.main, 8U); // text boxes of the main text count with it
    EXPECT_EQ(contents.revisions.headersAndFooters, 2U);
    EXPECT_EQ(contents.revisions.total(), 12U);

    EXPECT_EQ(contents.comments, 1U);
    // Not the one switched off, the earlier properties, nor the style definition.
    EXPECT_EQ(contents.hiddenText, 1U);
    EXPECT_TRUE(contents.trackingOn);
    EXPECT_EQ(contents.variables, std::vector<std::string>{"Matter"});
    EXPECT_EQ(contents.customProperties, std::vector<std::string>{"Client"});

    using Places = std::vector<std::string>;
    EXPECT_EQ(whereFound(contents, "Ann Author"), (Places{"revisions", "creator"}));
    EXPECT_EQ(whereFound(contents, "Cy Commenter"), (Places{"comments", "people"}));
    EXPECT_EQ(whereFound(contents, "CC"), Places{"commentInitials"});
    EXPECT_EQ(whereFound(contents, "Bob Editor"), Places{"lastModifiedBy"});
    EXPECT_EQ(whereFound(contents, "Pam People"), Places{"people"});
    EXPECT_EQ(whereFound(contents, "Acme Ltd"), Places{"company"});
    EXPECT_EQ(whereFound(contents, "Carol Boss"), Places{"manager"});
    for (const char* author :
         {"Dan Del", "Mo Mover", "Fay Format", "Hal Header", "Fred Footer", "Nia Note", "Tess Box"})
        EXPECT_EQ(whereFound(contents, author), Places{"revisions"}) << author;
    EXPECT_EQ(contents.people.size(), 14U);
}

TEST(EngineInspect, CleanDocumentReportsNothing)
{
    TempDir dir;
    DocxBuilder builder;
    builder.header("header1.xml", paragraph("<w:r><w:t>head</w:t></w:r>")).settings("<w:zoom w:percent=\"100\"/>");
    const auto contents =
        engine::Document::open(withProperties(builder, "", " ").write(dir.path(), "in.docx")).inspect();
    for (std::size_t kind = 0; kind < engine::kStoryKinds; ++kind)
        EXPECT_EQ(contents.changes[kind].total(), 0U) << engine::StoryKindName(static_cast<StoryKind>(kind));
    EXPECT_EQ(contents.comments, 0U);
    EXPECT_EQ(contents.hiddenText, 0U);
    EXPECT_FALSE(contents.trackingOn);
    EXPECT_TRUE(contents.variables.empty());
    // The properties here name only the last editor and the manager; without them nothing at all.
    ASSERT_EQ(contents.people.size(), 2U);
    const auto bare = engine::Document::open(DocxBuilder().write(dir.path(), "bare.docx")).inspect();
    EXPECT_TRUE(bare.people.empty());
    EXPECT_TRUE(bare.customProperties.empty());
}

TEST(EngineInspect, LeavesTheFileAsItWas)
{
    TempDir dir;
    const std::string path = everything().write(dir.path(), "in.docx");
    struct stat before
    {
    };
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    const std::string bytes = wholeFile(path);
    {
        auto document = engine::Document::open(path);
        document.inspect();
        document.inspect();
    }
    struct stat after
    {
    };
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(wholeFile(path), bytes);
}

} // namespace

namespace {

TEST(EngineInspect, DamagedPropertiesPartIsAnErrorNamingIt)
{
    TempDir dir;
    const std::string path = withProperties(DocxBuilder(), "Ann", "Acme")
                                 .part("docProps/app.xml", "<Properties><Company>")
                                 .write(dir.path(), "in.docx");
    auto document = engine::Document::open(path);
    try {
        document.inspect();
        FAIL() << "a broken app properties part was read";
    } catch (const engine::Error& error) {
        const std::string message = error.what();
        EXPECT_NE(message.find("in.docx"), std::string::npos) << message;
        EXPECT_NE(message.find("docProps/app.xml"), std::string::npos) << message;
    }
}

} // namespace

namespace {

void expectSameContents(const engine::Contents& a, const engine::Contents& b)
{
    EXPECT_EQ(testsupport::ContentsText(a), testsupport::ContentsText(b));
}

// The opening for reading alone walks the headers and footers while it parses them, before the main text;
// what it reports, and in which order it names people, is what opening and inspecting report.
TEST(EngineInspect, InspectingAFileTellsWhatOpeningAndInspectingTells)
{
    TempDir dir;
    // More headers and footers than an opening keeps the trees of, with and without tracked changes, hidden
    // text and authors also named in the main text, the notes and the properties.
    DocxBuilder many;
    many.body(paragraph(ins("Ann Author", "new")))
        .footnotes(R"(<w:footnote w:id="1">)" + paragraph(ins("Hal 7", "note")) + "</w:footnote>");
    for (int i = 0; i < 500; ++i) {
        const std::string n = std::to_string(i);
        const std::string inner = i % 4 == 1   ? paragraph(R"(<w:r><w:rPr><w:vanish/></w:rPr><w:t>x</w:t></w:r>)")
                                  : i % 8 == 3 ? paragraph("<w:r><w:t>plain</w:t></w:r>")
                                               : paragraph(ins("Hal " + std::to_string(i % 11), "head"));
        if (i % 2 == 0)
            many.header("header" + n + ".xml", inner);
        else
            many.footer("footer" + n + ".xml", inner);
    }
    const std::string documents[] = {everything().write(dir.path(), "everything.docx"),
                                     withProperties(many, "Hal 3", "Acme").write(dir.path(), "many.docx")};
    for (const auto& path : documents) {
        SCOPED_TRACE(path);
        expectSameContents(engine::Document::inspectFile(path), engine::Document::open(path).inspect());
    }
    // A broken header or footer is refused alike, naming it.
    const std::string broken =
        DocxBuilder().body(paragraph("")).footer("footer1.xml", "<w:p>").write(dir.path(), "broken.docx");
    std::string opened;
    try {
        engine::Document::open(broken);
    } catch (const engine::Error& error) {
        opened = error.what();
    }
    EXPECT_NE(opened.find("footer1.xml"), std::string::npos) << opened;
    try {
        engine::Document::inspectFile(broken);
        FAIL() << "a broken footer was read";
    } catch (const engine::Error& error) {
        EXPECT_EQ(error.what(), opened);
    }
}

} // namespace

namespace {

const std::string kMain = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

// The main part with its own root: the prefixes the case declares, and its body.
std::string mainPart(const std::string& declarations, const std::string& body)
{
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
           "\r\n<w:document " +
           declarations + "><w:body>" + body + "</w:body></w:document>";
}

std::string wordPrefix()
{
    return R"(xmlns:w=")" + kMain + '"';
}

// The figures of the main text a case is about.
std::string summary(const engine::Contents& contents)
{
    const engine::ChangeKinds& main = contents.changesIn(StoryKind::Main);
    std::string people;
    for (const auto& person : contents.people)
        people += (people.empty() ? "" : ",") + person.name;
    return "ins " + std::to_string(main.insertions) + ", del " + std::to_string(main.deletions) + ", rows " +
           std::to_string(main.tableRows) + ", boxes " +
           std::to_string(contents.changesIn(StoryKind::TextBoxes).total()) + ", hidden " +
           std::to_string(contents.hiddenText) + ", frames " + std::to_string(contents.frames) + ", sections " +
           std::to_string(contents.sections) + ", people " + people;
}

// Reading a file scans its stories' text where the text alone tells; markup that would mislead a scan of
// the text, or that only the tree can tell, comes out as walking the tree has it.
TEST(EngineInspect, ScanningTheTextTellsWhatWalkingTheTreeTells)
{
    const std::string ins = R"(<w:ins w:id="1" w:author="Ann"><w:r><w:t>a</w:t></w:r></w:ins>)";
    const std::string hiddenRun = R"(<w:r><w:rPr><w:vanish/></w:rPr><w:t>h</w:t></w:r>)";
    std::string manyProperties;
    for (int i = 0; i < 80; ++i)
        manyProperties += R"(<w:lang w:val="en-GB"/>)";
    const std::string bodySection = R"(<w:sectPr><w:pgSz w:w="11906" w:h="16838"/></w:sectPr>)";
    struct Case
    {
        const char* what;
        std::string part;
        const char* expected;
    };
    const Case cases[] = {
        {"a tag in a comment, a CDATA section and an instruction is none",
         mainPart(wordPrefix(), R"(<w:p><!-- <w:ins w:author="Ghost"> --><?x <w:del w:author="Ghost"?>)"
                                R"(<w:r><w:t><![CDATA[<w:ins w:author="Ghost">]]></w:t></w:r>)" +
                                    ins + "</w:p>" + bodySection),
         "ins 1, del 0, rows 0, boxes 0, hidden 0, frames 0, sections 1, people Ann"},
        {"values with '>', '/', a quote and apostrophes",
         mainPart(wordPrefix(),
                  R"(<w:p><w:ins w:id="1" w:author="A > B/"><w:r><w:t>a</w:t></w:r></w:ins>)"
                  R"(<w:del w:id='2' w:author='Pat "P" O&apos;Neil' ><w:r><w:delText>d</w:delText></w:r></w:del>)"
                  R"(</w:p>)" +
                      bodySection),
         "ins 1, del 1, rows 0, boxes 0, hidden 0, frames 0, sections 1, people A > B/,Pat \"P\" O'Neil"},
        {"a value with a reference or a line end",
         mainPart(wordPrefix(), "<w:p><w:ins w:id=\"1\" w:author=\"Tom &amp; Jerry\"/><w:ins w:id=\"2\" "
                                "w:author=\"Ann\r\nLee\"><w:r><w:t>a</w:t></w:r></w:ins></w:p>" +
                                    bodySection),
         "ins 2, del 0, rows 0, boxes 0, hidden 0, frames 0, sections 1, people Tom & Jerry,Ann Lee"},
        {"the default namespace and another prefix for WordprocessingML",
         R"(<document xmlns=")" + kMain + R"(" xmlns:ww=")" + kMain +
             R"("><body><p><ins ww:author="Ann"><r><t>a</t></r></ins><ww:del author="Bo"/>)"
             R"(<w:ins w:author="Not Word"/></p><sectPr/></body></document>)",
         "ins 1, del 1, rows 0, boxes 0, hidden 0, frames 0, sections 1, people Ann,Bo"},
        {"a namespace declared below the root",
         mainPart(wordPrefix(),
                  R"(<w:p xmlns:x=")" + kMain + R"("><x:ins x:author="Xu"/>)" + ins + "</w:p>" + bodySection),
         "ins 2, del 0, rows 0, boxes 0, hidden 0, frames 0, sections 1, people Xu,Ann"},
        {"hidden runs and marks, not the hidden text of earlier properties",
         mainPart(wordPrefix(),
                  R"(<w:p><w:pPr><w:rPr><w:vanish /></w:rPr></w:pPr>)" + hiddenRun +
                      R"(<w:r><w:rPr><w:b/><w:rPrChange w:id="3" w:author="Fay"><w:rPr><w:rPrChange w:id="4" )"
                      R"(w:author="Fay"><w:rPr/></w:rPrChange><w:vanish/></w:rPr></w:rPrChange><w:vanish )"
                      R"(w:val="false"/></w:rPr><w:t>x</w:t></w:r><w:r><w:rPr>)" +
                      manyProperties + R"(<w:vanish/></w:rPr><w:t>y</w:t></w:r></w:p>)" + bodySection),
         "ins 0, del 0, rows 0, boxes 0, hidden 3, frames 0, sections 1, people Fay"},
        {"changes of table rows, nested earlier row properties included",
         mainPart(wordPrefix(),
                  R"(<w:tbl><w:tr><w:trPr><w:cantSplit/><w:ins w:id="1" w:author="Row"/><w:trPrChange w:id="2" )"
                  R"(w:author="Row"><w:trPr><w:del w:id="3" w:author="Row"/></w:trPr></w:trPrChange></w:trPr>)"
                  R"(<w:tc><w:p>)" +
                      ins + R"(</w:p></w:tc></w:tr></w:tbl>)" + bodySection),
         "ins 1, del 0, rows 2, boxes 0, hidden 0, frames 0, sections 1, people Row,Ann"},
        {"hidden and row marks under parents other than the ones that make them count",
         mainPart(wordPrefix(),
                  R"(<w:p><w:pPr><w:vanish/></w:pPr><w:r><w:t>x</w:t></w:r></w:p><w:tbl><w:tr><w:trPr>)"
                  R"(<w:cnfStyle><w:ins w:id="1" w:author="Row"/></w:cnfStyle></w:trPr><w:tc><w:p/></w:tc>)"
                  R"(</w:tr></w:tbl>)" +
                      bodySection),
         "ins 1, del 0, rows 0, boxes 0, hidden 0, frames 0, sections 1, people Row"},
        {"text boxes in text boxes, and frames outside them",
         mainPart(wordPrefix() + R"( xmlns:v="urn:schemas-microsoft-com:vml")",
                  R"(<w:p><w:r><w:pict><v:shape><v:textbox><w:txbxContent><w:p><w:pPr><w:framePr w:w="1"/>)"
                  R"(</w:pPr><w:r><w:pict><v:shape><v:textbox><w:txbxContent><w:p>)" +
                      ins + R"(</w:p></w:txbxContent></v:textbox></v:shape></w:pict></w:r>)" + ins +
                      R"(</w:p></w:txbxContent></v:textbox></v:shape></w:pict></w:r>)" + ins +
                      R"(</w:p><w:p><w:pPr><w:framePr w:w="2"/></w:pPr><w:r><w:t>f</w:t></w:r></w:p>)" + bodySection),
         "ins 1, del 0, rows 0, boxes 2, hidden 0, frames 1, sections 1, people Ann"},
        {"sections ended by paragraphs and by the body",
         mainPart(wordPrefix(), R"(<w:p><w:pPr><w:sectPr/></w:pPr></w:p><!-- <w:sectPr/> -->)" + bodySection),
         "ins 0, del 0, rows 0, boxes 0, hidden 0, frames 0, sections 2, people "},
        {"a body that ends without section properties",
         mainPart(wordPrefix(), "<w:p/><w:p><w:pPr><w:sectPr/></w:pPr></w:p>"),
         "ins 0, del 0, rows 0, boxes 0, hidden 0, frames 0, sections 2, people "},
        {"long names and tags over several lines",
         mainPart(wordPrefix(), "<w:p><w:customXmlInsRangeStart w:id=\"5\"\n  w:author=\"Cy\"\t/>"
                                "<w:customXmlInsRangeEnd w:id=\"5\"/><w:ins\n w:id=\"6\"\n w:author=\"Di\"\n>"
                                "<w:r><w:t>a</w:t></w:r></w:ins></w:p>" +
                                    bodySection),
         "ins 2, del 0, rows 0, boxes 0, hidden 0, frames 0, sections 1, people Cy,Di"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = DocxBuilder().part("word/document.xml", c.part).write(dir.path(), "case.docx");
        const engine::Contents read = engine::Document::inspectFile(path);
        expectSameContents(read, engine::Document::open(path).inspect());
        EXPECT_EQ(summary(read), c.expected);
    }
}

} // namespace

namespace {

// An opening for reading alone counts the sections, and checks the header and footer references they carry,
// from the main part's text; sections are where walking the body's tree finds them, and only theirs count.
TEST(EngineInspect, SectionsReadFromTheTextAreTheTreesSections)
{
    const std::string section = R"(<w:sectPr><w:pgSz w:w="11906" w:h="16838"/></w:sectPr>)";
    const std::string ending = R"(<w:p><w:pPr>)" + section + "</w:pPr></w:p>";
    const std::string bogus = R"(<w:sectPr><w:headerReference w:type="default" r:id="rIdNone"/></w:sectPr>)";
    const std::string declarations = wordPrefix() +
                                     R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")"
                                     R"( xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006")";
    struct Case
    {
        const char* what;
        std::string body;
        std::size_t sections; // 0: the document is refused
    };
    const Case cases[] = {
        {"paragraphs and the body's own", ending + "<w:p/>" + ending + section, 3},
        {"a last paragraph ending one, and a body with none", "<w:p/>" + ending, 2},
        {"an empty body", "", 1},
        {"in content controls, and the body's own after them",
         "<w:sdt><w:sdtContent>" + ending + "</w:sdtContent></w:sdt>" + section, 2},
        {"not in tables, second properties, deeper properties or text boxes",
         "<w:tbl><w:tr><w:tc>" + ending + R"(</w:tc></w:tr></w:tbl><w:p><w:pPr/><w:pPr>)" + section +
             R"(</w:pPr></w:p><w:p><w:pPr><w:rPr>)" + section + R"(</w:rPr></w:pPr><w:r><w:pict><w:txbxContent>)" +
             ending + R"(</w:txbxContent></w:pict></w:r></w:p>)" + section,
         1},
        {"in the choice of alternate content, not its fallback",
         "<mc:AlternateContent><mc:Choice>" + ending + "</mc:Choice><mc:Fallback>" + ending +
             "</mc:Fallback></mc:AlternateContent>" + section,
         2},
        {"the body's own only when the body holds it", "<w:sdt><w:sdtContent>" + section + "</w:sdtContent></w:sdt>",
         1},
        {"a paragraph's own properties, and sections in it",
         R"(<w:p><w:pPr><w:sectPr/><w:sectPr>)" + bogus.substr(10) + "</w:pPr></w:p>" + section, 2},
        {"a reference no relationship names, in a section", "<w:p><w:pPr>" + bogus + "</w:pPr></w:p>" + section, 0},
        {"the same reference where no section is",
         "<w:tbl><w:tr><w:tc><w:p><w:pPr>" + bogus + "</w:pPr></w:p></w:tc></w:tr></w:tbl>" + section, 1},
        {"a reference in the body's own", "<w:p/>" + bogus, 0},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path =
            DocxBuilder().part("word/document.xml", mainPart(declarations, c.body)).write(dir.path(), "case.docx");
        const std::string read = testsupport::ReportOf([&] { return engine::Document::inspectFile(path); });
        EXPECT_EQ(read, testsupport::ReportOf([&] { return engine::Document::open(path).inspect(); }));
        if (c.sections == 0)
            EXPECT_NE(read.find("refers to the header or footer \"rIdNone\""), std::string::npos) << read;
        else
            EXPECT_NE(read.find(", sections " + std::to_string(c.sections) + ","), std::string::npos) << read;
    }
    // Without a body in WordprocessingML's namespace the document is refused, whatever its text holds.
    const std::string noBody[] = {mainPart(R"(xmlns:w="urn:not-word")", ending + section),
                                  "<w:document " + wordPrefix() + "><w:p/>" + section + "</w:document>"};
    for (const std::string& part : noBody) {
        SCOPED_TRACE(part);
        const std::string path = DocxBuilder().part("word/document.xml", part).write(dir.path(), "case.docx");
        const std::string read = testsupport::ReportOf([&] { return engine::Document::inspectFile(path); });
        EXPECT_EQ(read, testsupport::ReportOf([&] { return engine::Document::open(path).inspect(); }));
        EXPECT_NE(read.find("has no document body"), std::string::npos) << read;
    }
}

} // namespace
