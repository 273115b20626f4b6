// What the engine writes is XML a namespace-aware reader loads: declarations stay with the content that
// uses them, and a part that would still be broken is refused instead of saved.
#include "engine/hostile/HostileSupport.h"
#include "engine/ooxml/Namespaces.h"
#include "support/DocxBuilder.h"
#include "support/TempDir.h"
#include "support/XmlNamespaceCheck.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using testsupport::DocxBuilder;
using testsupport::NamespaceProblem;
using testsupport::TempDir;

// One namespace test input; sound says whether a namespace-aware reader accepts it.
struct NamespaceCase
{
    std::string xml;
    bool sound;
};

// Markup that parses, with and without namespace faults.
std::vector<NamespaceCase> NamespaceCases()
{
    // many declares the prefixes n0 to n99, each bound to its own URN. The sound case uses the
    // first and the last of them, and the faulty one binds n7 a second time on the same element.
    std::string many;
    for (int i = 0; i < 100; ++i)
        many += " xmlns:n" + std::to_string(i) + "=\"urn:n" + std::to_string(i) + "\"";
    // Every entry loads as plain XML, which TheEnginesCheckAgrees asserts. Its faults come only
    // from namespace scope, prefix bindings, names with an empty or extra colon part, or the same
    // expanded name twice. For example, p:x and q:x both name urn:p, so they clash.
    return {
        {R"(<a xmlns:p="urn:p"><p:b p:c="1" xml:space="preserve"/></a>)", true},
        {R"(<a><b xmlns="urn:d"><c xmlns=""/></b></a>)", true},
        {R"(<a><p:b xmlns:p="urn:p"/><c xmlns:p="urn:q" p:x="1"/></a>)", true},
        {R"(<a xmlns:p="urn:p" xmlns:q="urn:p" p:x="1" q:y="2"/>)", true},
        {R"(<p:a p:x="1" xmlns:p="urn:p"/>)", true}, // declared after the names that use it
        {R"(<a xmlns:p="urn:p"><b xmlns:p="urn:q"/><p:c/></a>)", true},
        {R"(<a xmlns:xml="http://www.w3.org/XML/1998/namespace" xml:lang="en"/>)", true},
        {"<a" + many + "><n99:b n0:x=\"1\"/></a>", true},
        {R"(<p:a/>)", false},
        {R"(<a q:x="1"/>)", false},
        {R"(<a><b xmlns:p="urn:p"/><p:c/></a>)", false}, // out of scope once b closes
        {R"(<a xmlns:p="urn:p"><b xmlns:p="urn:q" xmlns:r="urn:r"/><r:c/></a>)", false},
        {R"(<a xmlns:p="urn:p" xmlns:q="urn:p" p:x="1" q:x="2"/>)", false},
        {R"(<a x="1" x="2"/>)", false},
        {R"(<a xmlns:p="urn:p" xmlns:p="urn:p"/>)", false},
        {R"(<a xmlns="urn:a" xmlns="urn:b"/>)", false},
        {"<a" + many + " xmlns:n7=\"urn:other\"/>", false},
        {R"(<a xmlns:xml="urn:other"/>)", false},
        {R"(<a xmlns:p="http://www.w3.org/XML/1998/namespace"/>)", false},
        {R"(<a xmlns:xmlns="urn:x"/>)", false},
        {R"(<a xmlns:p=""/>)", false},
        {R"(<a:b:c xmlns:a="urn:a"/>)", false},
        {R"(<a :x="1"/>)", false},
        {R"(<a x:="1" xmlns:x="urn:x"/>)", false},
    };
}

TEST(XmlNamespaceCheck, SeesEveryKindOfFault)
{
    // Besides the shared cases, the test helper must also catch markup that does not parse and
    // text bytes that are not valid UTF-8 or no XML character. The last added case mixes
    // multi-byte characters with tab, CR and LF, and it must pass.
    auto cases = NamespaceCases();
    cases.insert(cases.end(), {
                                  {R"(<a><b></a>)", false},
                                  {"<a>\x01</a>", false},
                                  {"<a>\xC3</a>", false},         // cut short
                                  {"<a>\xC0\xAF</a>", false},     // overlong
                                  {"<a>\xED\xA0\x80</a>", false}, // a surrogate
                                  {"<a>\xEF\xBF\xBF</a>", false}, // U+FFFF
                                  {"<a>caf\xC3\xA9 \xF0\x9F\x98\x80\t\r\n</a>", true},
                              });
    for (const auto& c : cases)
        EXPECT_EQ(NamespaceProblem(c.xml).empty(), c.sound) << c.xml << ": " << NamespaceProblem(c.xml);
}

// The engine's own check, run before every save, sees the same faults.
TEST(XmlNamespaceCheck, TheEnginesCheckAgrees)
{
    for (const auto& c : NamespaceCases()) {
        pugi::xml_document document;
        // Loaded with default flags; each shared case must parse, so a failure here means a broken
        // case, not a namespace fault.
        ASSERT_TRUE(document.load_string(c.xml.c_str())) << c.xml;
        // The engine's check is given the root element alone; as with NamespaceProblem, an empty
        // string means no fault.
        const std::string fault = engine::ooxml::NamespaceFault(document.document_element());
        EXPECT_EQ(fault.empty(), c.sound) << c.xml << ": " << fault;
    }
}

// Revision attributes shared by every tracked change built in these tests.
constexpr const char* kRevision = R"( w:id="1" w:author="A" w:date="2024-01-01T00:00:00Z")";

// Builds a run with one text element, using w:delText for deleted text. For example, attributes ""
// with text "x" and deleted true give <w:r><w:delText>x</w:delText></w:r>.
std::string TextRun(const std::string& attributes, const std::string& text, bool deleted = false)
{
    return "<w:r" + attributes + "><w:" + (deleted ? "delText" : "t") + ">" + text +
           "</w:" + (deleted ? "delText" : "t") + "></w:r>";
}

// A declaration on an element that a pass removes while keeping what it holds.
TEST(NamespaceDeclarations, StayWithTheContentThatUsesThem)
{
    // q is declared on the wrapper, while used puts a q:mark attribute on the run inside it. If
    // the wrapper goes without its declaration moving, the saved run would carry an undeclared
    // prefix.
    const std::string q = R"( xmlns:q="urn:q")";
    const std::string used = R"( q:mark="1")";
    const struct
    {
        const char* name;
        std::string body;
    } cases[] = {
        {"insertion", "<w:p><w:ins" + std::string(kRevision) + q + ">" + TextRun(used, "new") + "</w:ins></w:p>"},
        {"deletion", "<w:p><w:del" + std::string(kRevision) + q + ">" + TextRun(used, "old", true) + "</w:del></w:p>"},
        {"moved from",
         "<w:p><w:moveFrom" + std::string(kRevision) + q + ">" + TextRun(used, "away", true) + "</w:moveFrom></w:p>"},
        {"moved to", "<w:p><w:moveTo" + std::string(kRevision) + q + ">" + TextRun(used, "here") + "</w:moveTo></w:p>"},
        {"joined paragraph", "<w:p" + q + "><w:pPr><w:rPr><w:del" + std::string(kRevision) + "/><w:ins" +
                                 std::string(kRevision) + "/></w:rPr></w:pPr>" + TextRun(used, "one") + "</w:p><w:p>" +
                                 TextRun("", "two") + "</w:p>"},
        {"restored paragraph properties", "<w:p><w:pPr><w:jc w:val=\"left\"/><w:pPrChange" + std::string(kRevision) +
                                              q + "><w:pPr><w:jc w:val=\"center\"" + used +
                                              "/></w:pPr></w:pPrChange></w:pPr>" + TextRun("", "text") + "</w:p>"},
        {"content control", "<w:sdt" + q + "><w:sdtPr><w:rPr><w:ins" + std::string(kRevision) +
                                "/></w:rPr></w:sdtPr><w:sdtContent><w:p>" + TextRun(used, "in control") +
                                "</w:p></w:sdtContent></w:sdt>"},
        // The same prefix for two namespaces cannot move to the root; it goes onto the kept content.
        {"one prefix, two namespaces", "<w:p><w:ins" + std::string(kRevision) + q + ">" + TextRun(used, "one") +
                                           "</w:ins><w:ins" + std::string(kRevision) + R"( xmlns:q="urn:other">)" +
                                           TextRun(used, "two") + "</w:ins></w:p>"},
    };
    // Each case runs with both accept and reject, since the two choices keep different content. In
    // both, the saved package must show no namespace problem.
    for (const auto& c : cases) {
        for (const bool accept : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (accept ? ", accept" : ", reject"));
            TempDir dir;
            const auto input = DocxBuilder().body(c.body).write(dir.path(), "in.docx");
            const auto output = dir.file("out.docx");
            // An empty result means the package was processed and saved; otherwise it holds the
            // refusal message.
            const auto refusal = hostile::ProcessOnce(input, output, accept);
            ASSERT_FALSE(refusal) << *refusal;
            EXPECT_EQ(testsupport::PackageNamespaceProblem(output), "");
        }
    }
}

TEST(NamespaceDeclarations, APartThatWouldBeBrokenIsNotSaved)
{
    TempDir dir;
    // The prefix q is declared nowhere: the text parses, but no namespace-aware reader loads it.
    const auto input =
        DocxBuilder()
            .body("<w:p><w:ins" + std::string(kRevision) + ">" + TextRun(R"( q:mark="1")", "new") + "</w:ins></w:p>")
            .write(dir.path(), "in.docx");
    const auto output = dir.file("out.docx");
    // The input already uses an undeclared prefix, so a result that keeps the run would be broken.
    // The refusal must name the input path, the part and the offending attribute.
    const auto refusal = hostile::ProcessOnce(input, output, true);
    ASSERT_TRUE(refusal);
    EXPECT_NE(refusal->find(input), std::string::npos) << *refusal;
    EXPECT_NE(refusal->find("/word/document.xml"), std::string::npos) << *refusal;
    EXPECT_NE(refusal->find("q:mark"), std::string::npos) << *refusal;
    // A refusal leaves no output file behind.
    EXPECT_FALSE(std::filesystem::exists(output));
    EXPECT_EQ(std::filesystem::directory_iterator(dir.path())->path().filename(), "in.docx");
}

} // namespace

namespace {

// The main part, in bytes of the given encoding (8-bit text is given as it is).
std::string MainPart(const std::string& declaration, const std::string& text)
{
    // The text bytes are inserted unchanged, so they must already be in the encoding the
    // declaration names. After accepting, they should appear in a plain w:t.
    return declaration + "<w:document" + testsupport::kWordNamespaces + "><w:body><w:p><w:ins" + kRevision + ">" +
           TextRun("", text) + "</w:ins></w:p></w:body></w:document>";
}

// Pairs each byte with a zero byte, on the side the byte order needs, after the matching byte
// order mark. For example, "ab" big-endian gives FE FF 00 61 00 62. The result is right only for
// ASCII input, which is all the callers pass.
std::string Utf16(const std::string& ascii, bool bigEndian)
{
    std::string wide = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char c : ascii)
        wide += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
    return wide;
}

// Each part declares an encoding other than UTF-8. After accepting, the saved part must hold the
// expected UTF-8 text, declare UTF-8 and pass the namespace check.
TEST(DeclaredEncodings, AreReadAndWrittenAsUtf8)
{
    const struct
    {
        const char* name;
        std::string part;
        std::string text; // as UTF-8
    } cases[] = {
        {"windows-1252", MainPart(R"(<?xml version="1.0" encoding="windows-1252"?>)", "\x93quoted\x94 caf\xE9 \x80"),
         "\xE2\x80\x9Cquoted\xE2\x80\x9D caf\xC3\xA9 \xE2\x82\xAC"},
        {"ISO-8859-1", MainPart(R"(<?xml version="1.0" encoding='ISO-8859-1' standalone="yes"?>)", "caf\xE9"),
         "caf\xC3\xA9"},
        {"UTF-16LE", Utf16(MainPart(R"(<?xml version="1.0" encoding="UTF-16"?>)", "wide"), false), "wide"},
        {"UTF-16BE", Utf16(MainPart(R"(<?xml version="1.0" encoding="UTF-16"?>)", "wide"), true), "wide"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto input = DocxBuilder().part("word/document.xml", c.part).write(dir.path(), "in.docx");
        const auto output = dir.file("out.docx");
        const auto refusal = hostile::ProcessOnce(input, output, true);
        ASSERT_FALSE(refusal) << *refusal;
        const std::string saved = testsupport::ReadPackagePart(output, "word/document.xml");
        EXPECT_NE(saved.find("<w:t>" + c.text + "</w:t>"), std::string::npos) << saved;
        // Only the start of the declaration is fixed, so a standalone attribute or none may
        // follow.
        EXPECT_TRUE(saved.starts_with(R"(<?xml version="1.0" encoding="UTF-8")")) << saved.substr(0, 60);
        EXPECT_EQ(NamespaceProblem(saved), "");
    }
}

// The parser would take these bytes as text and write them back as XML no other reader loads.
TEST(DeclaredEncodings, BytesThatAreNoXmlCharacterAreRefused)
{
    const std::string utf8 = R"(<?xml version="1.0" encoding="UTF-8"?>)";
    // Each part holds either a control character that is no XML character, or a UTF-8 sequence
    // that is cut short or a surrogate. The parts are written in UTF-8, two 8-bit encodings and
    // UTF-16, and every one must be refused.
    std::vector<std::string> parts{MainPart(utf8, "bell\x07"),
                                   MainPart(utf8, "cut \xC3"),
                                   MainPart(utf8, "\xED\xA0\x80"),
                                   MainPart(R"(<?xml version="1.0" encoding="windows-1252"?>)", "bell\x07"),
                                   MainPart(R"(<?xml version="1.0" encoding="ISO-8859-1"?>)", "bell\x07"),
                                   Utf16(MainPart(R"(<?xml version="1.0" encoding="UTF-16"?>)", "bell\x07"), false)};
    // Printable text, line ends and tabs are passed over 32 bytes at a time: the fault is seen in each of the
    // 32 places, also after a character that runs across the end of a block, and beside the control
    // characters that are allowed.
    for (std::size_t offset = 0; offset < 32; ++offset) {
        // With offset 'x' bytes first, the 0x1F byte lands at each of the 32 positions of a block,
        // and the 64 'y' bytes after it run over at least two more blocks.
        parts.push_back(MainPart(utf8, std::string(offset, 'x') + "\x1F" + std::string(64, 'y')));
        // A three-byte character just before the control byte makes it cross a block end for some
        // offsets.
        parts.push_back(MainPart(utf8, std::string(offset, 'x') + "\xE2\x82\xAC\x1F" + std::string(64, 'y')));
        // Line feeds, tab and carriage return are allowed, so the only fault here is the vertical
        // tab right after them.
        parts.push_back(MainPart(utf8, std::string(offset, '\n') + "\t\r\x0B" + std::string(64, '\t')));
    }
    for (const auto& part : parts) {
        SCOPED_TRACE(part);
        TempDir dir;
        const auto input = DocxBuilder().part("word/document.xml", part).write(dir.path(), "in.docx");
        const auto refusal = hostile::ProcessOnce(input, dir.file("out.docx"), true);
        ASSERT_TRUE(refusal);
        // Only the part name and the kind of character are checked in the message, not the wording
        // between them.
        EXPECT_NE(refusal->find("/word/document.xml holds a "), std::string::npos) << *refusal;
        EXPECT_NE(refusal->find("character XML"), std::string::npos) << *refusal;
        EXPECT_FALSE(std::filesystem::exists(dir.file("out.docx")));
    }
}

// An encoding outside the handled set is refused, with its declared name in the message, rather
// than read as bytes of another encoding.
TEST(DeclaredEncodings, AnyOtherIsRefusedByName)
{
    TempDir dir;
    const auto input =
        DocxBuilder()
            .part("word/document.xml", MainPart(R"(<?xml version="1.0" encoding="Shift_JIS"?>)", "\x82\xa0"))
            .write(dir.path(), "in.docx");
    const auto refusal = hostile::ProcessOnce(input, dir.file("out.docx"), true);
    ASSERT_TRUE(refusal);
    EXPECT_NE(refusal->find(input), std::string::npos) << *refusal;
    EXPECT_NE(refusal->find("/word/document.xml"), std::string::npos) << *refusal;
    EXPECT_NE(refusal->find("Shift_JIS"), std::string::npos) << *refusal;
    EXPECT_FALSE(std::filesystem::exists(dir.file("out.docx")));
}

} // namespace

namespace {

// pugixml's allocations fail for one large piece, or for everything after the first large piece.
struct ScarceMemory
{
    // Any request of 1 MiB or more counts as the large piece.
    static constexpr std::size_t kLarge = 1024 * 1024;
    // These flags are static because the allocation function must be a lambda without captures,
    // which can reach only static state. So only one ScarceMemory may be in use at a time.
    static inline bool failLarge = false;
    static inline bool largeSeen = false;

    // Saves pugixml's current allocators for the destructor to restore, then installs one of two
    // behaviours. Either every large request fails, or the first large request succeeds and every
    // small one after it fails.
    explicit ScarceMemory(bool failTheLargePiece)
        : allocate(pugi::get_memory_allocation_function()), deallocate(pugi::get_memory_deallocation_function())
    {
        failLarge = failTheLargePiece;
        largeSeen = false;
        pugi::set_memory_management_functions(
            [](std::size_t size) -> void* {
                if (size >= kLarge) {
                    largeSeen = true;
                    if (failLarge)
                        return nullptr;
                } else if (largeSeen && !failLarge) {
                    return nullptr;
                }
                return std::malloc(size);
            },
            std::free);
    }
    // The functions are global to pugixml, so without restoring them, later tests would run with
    // failing allocations.
    ~ScarceMemory() { pugi::set_memory_management_functions(allocate, deallocate); }
    // A copy would restore the allocators a second time.
    ScarceMemory(const ScarceMemory&) = delete;
    ScarceMemory& operator=(const ScarceMemory&) = delete;

    pugi::allocation_function allocate;
    pugi::deallocation_function deallocate;
};

TEST(OutOfMemory, IsReportedAsAPartTooLargeWithItsSize)
{
    std::string body;
    // About 115 bytes per paragraph for 12000 paragraphs makes a part of some 1.4 MB, past kLarge.
    for (int i = 0; i < 12000; ++i)
        body += "<w:p><w:ins" + std::string(kRevision) + ">" + TextRun("", "paragraph " + std::to_string(i)) +
                "</w:ins></w:p>";
    for (const bool failTheLargePiece : {true, false}) {
        SCOPED_TRACE(failTheLargePiece ? "no room for the part's text" : "no room for its tree");
        TempDir dir;
        const auto input = DocxBuilder().body(body).write(dir.path(), "in.docx");
        std::optional<std::string> refusal;
        {
            const ScarceMemory scarce(failTheLargePiece);
            refusal = hostile::ProcessOnce(input, dir.file("out.docx"), true);
        }
        // Both ways of running out must give the same refusal, naming the input, the part and its
        // size in MB, and no output file may be written.
        ASSERT_TRUE(refusal);
        EXPECT_NE(refusal->find(input), std::string::npos) << *refusal;
        EXPECT_NE(refusal->find("part /word/document.xml is too large to clean in the memory available ("),
                  std::string::npos)
            << *refusal;
        EXPECT_NE(refusal->find(" MB)."), std::string::npos) << *refusal;
        EXPECT_FALSE(std::filesystem::exists(dir.file("out.docx")));
    }
}

} // namespace
