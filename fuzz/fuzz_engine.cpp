// libFuzzer target: one input is a package opened, accepted, rejected and saved by the document engine.
// An input that is not a zip is taken as the main document part of an otherwise sound package, so the
// mutations reach the revision passes instead of stopping at the zip checks.
// What was saved is checked as well: every rewritten part namespace-well-formed, no revision markup left
// in any story, the output opens again, and cleaning it a second time changes nothing. A failed document
// leaves no output. Accepting also removes comments and personal information; no comment is left then.
// Text taken as plain well-formed XML, which inspection does not parse, must load in the parser.
#include "engine/Engine.h"
#include "engine/ooxml/PlainXml.h"
#include "support/ContentsText.h"
#include "support/DocxBuilder.h"
#include "support/XmlNamespaceCheck.h"

#include <pugixml.hpp>
#include <zip.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>

namespace {

std::filesystem::path WorkFolder()
{
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "corvanel-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        return std::filesystem::path(pattern);
    }();
    return folder;
}

[[noreturn]] void Fault(const std::string& what)
{
    std::fprintf(stderr, "fuzz_engine: %s\n", what.c_str());
    std::abort();
}

// The whole clean of one document, every option on (the removals when accepting); failures are expected
// and returned.
std::optional<std::string> Process(const std::string& input, const std::string& output, bool accept)
{
    std::filesystem::remove(output);
    try {
        auto document = engine::Document::open(input);
        document.clean({.mode = accept ? engine::Mode::Accept : engine::Mode::Reject,
                        .turnOffTracking = true,
                        .removeFrames = true,
                        .removeProtection = true,
                        .removeComments = accept,
                        .removePersonalInfo = accept});
        document.save(output);
    } catch (const engine::Error& error) {
        if (std::filesystem::exists(output))
            Fault("a failed document left an output behind: " + std::string(error.what()));
        return std::string(error.what());
    }
    return std::nullopt;
}

// Raw bytes of an entry (method, CRC and compressed data), or nothing when it cannot be read.
std::optional<std::string> RawEntry(const std::string& package, const std::string& entry)
{
    try {
        return testsupport::ReadRawEntry(package, entry);
    } catch (const std::runtime_error&) {
        return std::nullopt;
    }
}

// Every XML entry the save wrote anew (not copied as it was) must be namespace-well-formed.
void CheckRewrittenParts(const std::string& input, const std::string& output)
{
    for (const auto& entry : testsupport::PackageEntryNames(output)) {
        if (!testsupport::IsXmlEntryName(entry) || RawEntry(input, entry) == RawEntry(output, entry))
            continue;
        if (const auto problem = testsupport::NamespaceProblem(testsupport::ReadPackagePart(output, entry));
            !problem.empty())
            Fault("saved part " + entry + " is broken: " + problem);
    }
}

// The output opens again and none of its stories holds a tracked change, nor a comment after their removal.
void CheckClean(const std::string& output, bool commentsRemoved)
{
    try {
        const auto contents = engine::Document::open(output).inspect();
        if (contents.revisions.total() != 0)
            Fault("the saved document still holds revision markup");
        if (commentsRemoved && contents.comments != 0)
            Fault("the saved document still holds comments");
    } catch (const engine::Error& error) {
        Fault(std::string("the saved document does not open again: ") + error.what());
    }
}

// The same entries in the same order with the same content.
void CheckSame(const std::string& first, const std::string& second)
{
    const auto names = testsupport::PackageEntryNames(first);
    if (names != testsupport::PackageEntryNames(second))
        Fault("cleaning the output again changed its list of entries");
    for (const auto& entry : names) {
        if (RawEntry(first, entry) == RawEntry(second, entry))
            continue;
        if (!testsupport::IsXmlEntryName(entry) ||
            testsupport::ReadPackagePart(first, entry) != testsupport::ReadPackagePart(second, entry))
            Fault("cleaning the output again changed " + entry);
    }
}

void ProcessAndCheck(const std::string& input, bool accept)
{
    const std::string output = (WorkFolder() / "output.docx").string();
    const std::string again = (WorkFolder() / "again.docx").string();
    if (Process(input, output, accept))
        return;
    CheckRewrittenParts(input, output);
    CheckClean(output, accept);
    if (const auto refused = Process(output, again, accept))
        Fault("cleaning the output again failed: " + *refused);
    CheckSame(output, again);
    std::filesystem::remove(again);
    std::filesystem::remove(output);
}

// Reading the input for inspection tells what opening and inspecting it tells, a refusal included: the
// stories are scanned as text where the text alone tells, and walked as trees otherwise.
void CheckInspection(const std::string& input)
{
    const std::string read = testsupport::ReportOf([&] { return engine::Document::inspectFile(input); });
    const std::string opened = testsupport::ReportOf([&] { return engine::Document::open(input).inspect(); });
    if (read != opened)
        Fault("reading for inspection told\n" + read + "\nwhere opening told\n" + opened);
}

const char* const kContentTypes =
    R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
    R"(<Default Extension="xml" ContentType="application/xml"/>)"
    R"(<Override PartName="/word/document.xml" )"
    R"(ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>)";
const char* const kPackageRelationships =
    R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" )"
    R"(Target="word/document.xml"/></Relationships>)";

// Text taken as plain well-formed XML is not parsed when inspecting: the parser must load all of it (text with
// a NUL byte is refused before it is looked at).
void CheckPlainXml(const std::string& text)
{
    if (text.find('\0') != std::string::npos || !engine::ooxml::IsPlainWellFormedXml(text))
        return;
    pugi::xml_document document;
    const unsigned flags = pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_declaration | pugi::parse_doctype |
                           pugi::parse_pi | pugi::parse_comments;
    if (!document.load_buffer(text.data(), text.size(), flags, pugi::encoding_utf8) || !document.document_element())
        Fault("text taken as plain well-formed XML does not load");
}

// Writes a package whose main document part holds exactly these bytes, stored without compression.
void WriteWrapped(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    int error = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (zip == nullptr)
        std::abort();
    const std::pair<const char*, std::string> parts[] = {
        {"[Content_Types].xml", kContentTypes},
        {"_rels/.rels", kPackageRelationships},
        {"word/document.xml", std::string(reinterpret_cast<const char*>(data), size)},
    };
    for (const auto& [name, bytes] : parts) {
        zip_source_t* source = zip_source_buffer(zip, bytes.data(), bytes.size(), 0);
        const zip_int64_t index = zip_file_add(zip, name, source, 0);
        if (index < 0 || zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0) != 0)
            std::abort();
    }
    if (zip_close(zip) != 0)
        std::abort();
}

} // namespace

// What is fuzzed is Corvanel's own engine: an input that mutates into an OpenDocument text is refused for
// want of the LibreOffice bridge rather than started in an office.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ::setenv("CORVANEL_OFFICE_BRIDGE", "/nonexistent/corvanel-office", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto folder = WorkFolder();
    const std::string input = (folder / "input.docx").string();
    if (size >= 2 && data[0] == 'P' && data[1] == 'K') {
        std::ofstream file(input, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    } else {
        CheckPlainXml(std::string(reinterpret_cast<const char*>(data), size));
        WriteWrapped(input, data, size);
    }
    CheckInspection(input);
    ProcessAndCheck(input, true);
    ProcessAndCheck(input, false);
    return 0;
}
