// Packages built to hurt: each is refused with a description naming the file, or processed safely.
#include "engine/hostile/HostileSupport.h"
#include "support/DocxBuilder.h"
#include "support/TempDir.h"
#include "support/XmlNamespaceCheck.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iostream>

namespace {

namespace fs = std::filesystem;
using hostile::readFile;
using hostile::writeFile;
using testsupport::DocxBuilder;
using testsupport::TempDir;

// Calls edit(offset of the name, offset of the unpacked size) for each local and central header of entry name.
void forEachHeader(std::string& zip, const std::string& name, const std::function<void(std::size_t, std::size_t)>& edit)
{
    // Scans the whole buffer for a signature, so matches inside packed data can occur; they are
    // filtered out by requiring the two-byte little-endian name length and the name itself to
    // match. The search resumes 4 bytes on, past the signature.
    auto visit = [&](const std::string& signature, std::size_t nameLengthAt, std::size_t nameAt, std::size_t sizeAt) {
        for (auto at = zip.find(signature); at != std::string::npos; at = zip.find(signature, at + 4)) {
            const auto length = static_cast<std::size_t>(static_cast<unsigned char>(zip[at + nameLengthAt]) |
                                                         (static_cast<unsigned char>(zip[at + nameLengthAt + 1]) << 8));
            if (length == name.size() && zip.compare(at + nameAt, length, name) == 0)
                edit(at + nameAt, at + sizeAt);
        }
    };
    // ZIP local file header: name length at 26, name at 30, unpacked size at 22.
    visit(std::string("PK\x03\x04", 4), 26, 30, 22);
    // ZIP central directory header: name length at 28, name at 46, unpacked size at 24; editing
    // both kinds keeps them consistent.
    visit(std::string("PK\x01\x02", 4), 28, 46, 24);
}

// Renames an entry in place; the new name has the old name's length.
std::string renamed(std::string zip, const std::string& from, const std::string& to)
{
    // Overwrites to.size() bytes at each header's name; equal lengths keep every later offset
    // valid, as with documenX and document.
    forEachHeader(zip, from, [&](std::size_t nameAt, std::size_t) { zip.replace(nameAt, to.size(), to); });
    return zip;
}

// Offsets, from the unpacked size, of the 32-bit fields patched below; the same in local and central headers.
constexpr int kChecksum = -8;
// In both header kinds the CRC-32 and packed size are the two 32-bit fields just before the
// unpacked size, hence -8 and -4.
constexpr int kPackedSize = -4;
constexpr int kUnpackedSize = 0;

// Sets a 32-bit field of entry name's local and central headers.
std::string patched(std::string zip, const std::string& name, int field, std::uint32_t value)
{
    // Writes value little-endian at the field's offset from sizeAt in every matching header, e.g.
    // 100 becomes the bytes 64 00 00 00 in hex.
    forEachHeader(zip, name, [&](std::size_t, std::size_t sizeAt) {
        for (std::size_t i = 0; i < 4; ++i)
            zip[sizeAt + field + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    });
    return zip;
}

std::string built(const DocxBuilder& builder)
{
    // The bytes are read back before scratch goes out of scope.
    TempDir scratch;
    return readFile(builder.write(scratch.path(), "p.docx"));
}

// A package whose image, never parsed by the engine, has one byte changed after it was packed.
std::string damagedMedia(bool stored, std::uint32_t size = 8192)
{
    std::string noise;
    // A fixed-seed linear congruential step, keeping the high byte of each state, gives the same
    // bytes on every run and leaves little for deflate to shrink.
    for (std::uint32_t i = 0, state = 12345; i < size; ++i) {
        state = state * 1103515245 + 12345;
        noise.push_back(static_cast<char>(state >> 24));
    }
    DocxBuilder builder;
    builder.related("media/image1.png", "image/png",
                    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image", noise);
    if (stored)
        builder.stored("word/media/image1.png");
    std::string zip = built(builder);
    // The entry's bytes follow its name in the local header.
    const std::size_t at = zip.find("word/media/image1.png") + 2000;
    zip[at] = static_cast<char>(zip[at] ^ 0x5A);
    return zip;
}

// A package whose main part holds a few kilobytes of text, stored or deflated.
std::string mainPart(bool stored)
{
    std::string text;
    // 800 numbers of up to three digits plus a space, e.g. i = 1 gives "919 ", so at most 3200
    // bytes of text.
    for (int i = 0; i < 800; ++i)
        text += std::to_string(i * 7919 % 1000) + " ";
    DocxBuilder builder;
    builder.body("<w:p><w:r><w:t>" + text + "</w:t></w:r></w:p>");
    if (stored)
        builder.stored("word/document.xml");
    return built(builder);
}

// Offset of the packed bytes of the main part, after its local header.
std::size_t mainPartData(const std::string& zip)
{
    const std::string name = "word/document.xml";
    // The first occurrence of the name is taken as the local header's, which precedes the central
    // directory.
    const std::size_t nameAt = zip.find(name);
    // The two bytes before the name in a local header are its extra-field length, little-endian;
    // the data starts after name and extra field.
    const auto extra = static_cast<std::size_t>(static_cast<unsigned char>(zip[nameAt - 2]) |
                                                (static_cast<unsigned char>(zip[nameAt - 1]) << 8));
    return nameAt + name.size() + extra;
}

// Wraps inner in depth copies of open and close; the revisions case passes an ins and del pair
// 50,000 times, giving 100,000 levels.
std::string nested(const std::string& open, const std::string& close, int depth, const std::string& inner)
{
    std::string xml;
    for (int i = 0; i < depth; ++i)
        xml += open;
    xml += inner;
    for (int i = 0; i < depth; ++i)
        xml += close;
    return xml;
}

// A prolog declaring an external SYSTEM entity; the cases splice it in place of whatever precedes
// the root element, and the engine must refuse the DOCTYPE.
const char* const kExternalEntity = R"(<?xml version="1.0"?><!DOCTYPE t [<!ENTITY x SYSTEM "file:///etc/passwd">]>)";

struct HostileCase
{
    const char* name;
    // Builds the package on demand, so each hostile buffer is made only when the test reaches its
    // case.
    std::function<std::string()> bytes;
    std::vector<std::string> refusal; // parts of the description; empty when the package must be processed
};

std::vector<HostileCase> hostileCases()
{
    const std::string rels = "_rels/.rels";
    return {
        {"external entity in the content types",
         [] {
             // Takes the builder's first default entry as the content types text and swaps its
             // prolog for the DOCTYPE.
             const auto entries = DocxBuilder().entries();
             std::string types = entries.front().second;
             types.replace(0, types.find("<Types"), kExternalEntity);
             return built(DocxBuilder().part("[Content_Types].xml", types));
         },
         {"[Content_Types].xml", "DOCTYPE"}},
        {"external entity in the package relationships",
         [rels] {
             std::string relations;
             // Finds the default package relationships text, then replaces everything before its
             // root element.
             for (const auto& [entry, bytes] : DocxBuilder().entries())
                 if (entry == rels)
                     relations = bytes;
             relations.replace(0, relations.find("<Relationships"), kExternalEntity);
             return built(DocxBuilder().part(rels, relations));
         },
         {"DOCTYPE"}},
        {"duplicate main part",
         [] {
             // A part whose name differs from the main part's by one letter, renamed afterwards so
             // two entries carry the same name.
             const auto zip = built(DocxBuilder().part("word/documenX.xml", "<x/>"));
             return renamed(zip, "word/documenX.xml", "word/document.xml");
         },
         {"word/document.xml", "twice"}},
        {"no content types",
         [] { return built(DocxBuilder().without("[Content_Types].xml")); },
         {"[Content_Types].xml"}},
        {"main part understates its size",
         [] {
             // 2 MiB of text declared as 100 bytes unpacked; the refusal must mention the declared
             // size.
             const std::string text(2 * 1024 * 1024, 'x');
             const auto zip = built(DocxBuilder().body("<w:p><w:r><w:t>" + text + "</w:t></w:r></w:p>"));
             return patched(zip, "word/document.xml", kUnpackedSize, 100);
         },
         {"word/document.xml", "declared size"}},
        {"stored main part that understates its size",
         [] { return patched(mainPart(true), "word/document.xml", kUnpackedSize, 100); },
         {"word/document.xml", "more than its declared size"}},
        {"stored main part that fails its checksum",
         [] { return patched(mainPart(true), "word/document.xml", kChecksum, 1); },
         {"word/document.xml", "does not match its checksum"}},
        {"deflated main part that fails its checksum",
         [] { return patched(mainPart(false), "word/document.xml", kChecksum, 1); },
         {"word/document.xml", "does not match its checksum"}},
        {"deflated main part cut short",
         [] {
             // The packed size now declared ends the deflate stream long before its last block.
             return patched(mainPart(false), "word/document.xml", kPackedSize, 200);
         },
         {"word/document.xml", "cut short"}},
        {"deflated main part whose data is invalid",
         [] {
             // A final block of the reserved type 3.
             auto zip = mainPart(false);
             // The first byte of the deflate stream holds the final-block bit and the block type.
             zip[mainPartData(zip)] = 0x07;
             return zip;
         },
         {"word/document.xml", "compressed data is invalid"}},
        {"entry climbing out of the package",
         [] { return built(DocxBuilder().part("word/../../../escaped.xml", "<x/>")); },
         {"word/../../../escaped.xml", "outside the package"}},
        {"entry with an absolute name",
         [] { return built(DocxBuilder().part("/etc/escaped.xml", "<x/>")); },
         {"/etc/escaped.xml", "outside the package"}},
        {"two entries whose names differ only in case",
         [] { return built(DocxBuilder().part("word/Document.xml", "<x/>")); },
         {"word/document.xml", "word/Document.xml", "differ only in case"}},
        {"a name in capitals before the same in lower case",
         [] { return built(DocxBuilder().part("WORD/extra.xml", "<x/>").part("word/extra.xml", "<x/>")); },
         {"WORD/extra.xml", "word/extra.xml", "differ only in case"}},
        {"two names in different capitals",
         [] { return built(DocxBuilder().part("Word/Extra.xml", "<x/>").part("WORD/EXTRA.xml", "<x/>")); },
         {"Word/Extra.xml", "WORD/EXTRA.xml", "differ only in case"}},
        {"stored media entry that fails its checksum",
         [] { return damagedMedia(true); },
         {"word/media/image1.png", "does not match its checksum"}},
        {"stored media entry that fails its checksum, in a package written through a file",
         [] { return damagedMedia(true, 3 * 1024 * 1024); },
         {"word/media/image1.png", "does not match its checksum"}},
        {"deflated media entry whose bytes are damaged",
         [] { return damagedMedia(false); },
         {"word/media/image1.png", "damaged"}},
        {"relationship climbing out of the package",
         [] {
             // A relationship target climbing above the root; the empty refusal list means the
             // engine must process it and still produce an openable output.
             return built(DocxBuilder().part(
                 "word/_rels/document.xml.rels",
                 R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
                 R"(<Relationship Id="rId50" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/image")"
                 R"( Target="../../../../../etc/passwd"/></Relationships>)"));
         },
         {}},
        {"entry name that is not UTF-8",
         [] {
             // A same-length rename to two bytes that are not valid UTF-8, patched in both
             // headers.
             return renamed(built(DocxBuilder().part("word/media/ab.bin", "bytes")), "word/media/ab.bin",
                            "word/media/\xff\xfe.bin");
         },
         {}},
        {"revisions nested 100,000 deep",
         [] {
             const std::string ins = R"(<w:ins w:id="1" w:author="a">)", del = R"(<w:del w:id="2" w:author="a">)";
             return built(DocxBuilder().body(
                 "<w:p>" + nested(ins + del, "</w:del></w:ins>", 50000, "<w:r><w:t>x</w:t></w:r>") + "</w:p>"));
         },
         {}},
        {"header nested 100,000 deep",
         [] {
             // 100,000 nested content controls in a header, with a tracked insertion at the
             // bottom.
             return built(DocxBuilder().header(
                 "header1.xml", nested("<w:sdt><w:sdtContent>", "</w:sdtContent></w:sdt>", 100000,
                                       R"(<w:p><w:ins w:id="1" w:author="a"><w:r><w:t>h</w:t></w:r></w:ins></w:p>)")));
         },
         {}},
    };
}

} // namespace

TEST(HostileInput, IsRefusedClearlyOrProcessedWithoutHarm)
{
    for (const auto& testCase : hostileCases()) {
        SCOPED_TRACE(testCase.name);
        TempDir dir;
        // Output goes three folders deep under dir, so the final count can separate written files
        // from the input.
        const fs::path outFolder = dir.path() / "deep" / "er" / "out";
        fs::create_directories(outFolder);
        const std::string input = dir.file("hostile.docx");
        const std::string bytes = testCase.bytes();
        writeFile(input, bytes);
        for (const bool accept : {true, false}) {
            SCOPED_TRACE(accept ? "accept" : "reject");
            // The same output path serves both modes; it is removed after each.
            const std::string output = (outFolder / "hostile.docx").string();
            const auto refusal = hostile::ProcessOnce(input, output, accept);
            if (testCase.refusal.empty()) {
                // gtest evaluates the streamed message only on failure, so *refusal is
                // dereferenced only when a refusal exists.
                EXPECT_FALSE(refusal) << *refusal;
                EXPECT_NO_THROW(hostile::OpenOnly(output));
                EXPECT_EQ(testsupport::PackageNamespaceProblem(output), "");
            } else if (!refusal) {
                ADD_FAILURE() << "processed";
            } else {
                // A refusal must name the input path and each expected fragment, and must leave no
                // output file.
                EXPECT_NE(refusal->find(input), std::string::npos) << *refusal;
                for (const auto& part : testCase.refusal)
                    EXPECT_NE(refusal->find(part), std::string::npos) << *refusal;
                EXPECT_FALSE(fs::exists(output));
            }
            fs::remove(output);
            // Nothing, not even a temporary, may remain beside the output.
            EXPECT_TRUE(fs::is_empty(outFolder)); // no temporary file left behind
        }
        // The input must come through both modes unchanged.
        EXPECT_EQ(readFile(input), bytes);
        // Nothing was written outside the output folder.
        std::size_t files = 0;
        for (const auto& entry : fs::recursive_directory_iterator(dir.path()))
            files += entry.is_regular_file() ? 1 : 0;
        // The output was removed, so the input should be the only regular file anywhere under dir.
        EXPECT_EQ(files, 1u);
    }
}
