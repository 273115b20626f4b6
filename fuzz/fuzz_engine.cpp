// libFuzzer target: one input is a package opened, accepted, rejected and saved by the document engine.
// An input that is not a zip is taken as the main document part of an otherwise sound package, so the
// mutations reach the revision passes instead of stopping at the zip checks.
#include "engine/Engine.h"

#include <zip.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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

// Every operation the batch run makes on one document, in its order; failures are expected.
void Process(const std::string& input, const std::string& output, bool accept)
{
    try {
        auto document = engine::Document::open(input);
        document.clean({.mode = accept ? engine::Mode::Accept : engine::Mode::Reject,
                        .turnOffTracking = true,
                        .removeFrames = true,
                        .removeProtection = true});
        document.save(output);
    } catch (const engine::Error&) {
    }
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

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto folder = WorkFolder();
    const std::string input = (folder / "input.docx").string();
    const std::string output = (folder / "output.docx").string();
    if (size >= 2 && data[0] == 'P' && data[1] == 'K') {
        std::ofstream file(input, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    } else {
        WriteWrapped(input, data, size);
    }
    Process(input, output, true);
    Process(input, output, false);
    std::filesystem::remove(output);
    return 0;
}
