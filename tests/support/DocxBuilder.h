// Small Word packages built in code for tests, and helpers to look inside packages.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// The namespace declarations the builder puts on every root element (w, r, m, mc, o, v, w10, wp, wps,
// wpg, a, pic, w14, w15), with mc:Ignorable="w14 w15".
extern const char* const kWordNamespaces;

class DocxBuilder
{
public:
    // Inner XML of w:body. Without a w:sectPr of its own, the body gets one referring to every header
    // and footer added below.
    DocxBuilder& body(std::string xml);
    // Adds word/<name> (e.g. "header1.xml") holding inner XML of w:hdr; its relationship id is the
    // name without ".xml" ("header1"); type is default, first or even for the automatic reference.
    DocxBuilder& header(const std::string& name, std::string xml, std::string type = "default");
    DocxBuilder& footer(const std::string& name, std::string xml, std::string type = "default");
    // Inner XML of the respective root elements; each part is added only when set.
    DocxBuilder& footnotes(std::string xml);
    DocxBuilder& endnotes(std::string xml);
    DocxBuilder& comments(std::string xml);
    DocxBuilder& settings(std::string xml);
    DocxBuilder& styles(std::string xml);
    DocxBuilder& numbering(std::string xml);
    // A macro-enabled document (.docm): its main content type and word/vbaProject.bin.
    DocxBuilder& macroEnabled();
    // Adds word/<name> with its content type and a relationship of this type from the main part (id: the
    // name without its extension).
    DocxBuilder& related(const std::string& name, const std::string& contentType, const std::string& relationshipType,
                         std::string bytes);
    // Adds or replaces an entry with these exact bytes (no content type or relationship is added).
    DocxBuilder& part(const std::string& name, std::string bytes);
    // Writes the entry uncompressed, as packages often hold images.
    DocxBuilder& stored(const std::string& name);
    // Leaves out an entry the builder would write.
    DocxBuilder& without(const std::string& name);

    // The entries in the order they are written, [Content_Types].xml first.
    std::vector<std::pair<std::string, std::string>> entries() const;
    // Writes the package to folder/fileName and returns the full path.
    std::string write(const std::filesystem::path& folder, const std::string& fileName) const;

private:
    struct Story
    {
        std::string name;
        std::string xml;
        std::string type;
        bool footer = false;
    };
    std::string m_body = "<w:p><w:r><w:t>Text</w:t></w:r></w:p>";
    std::vector<Story> m_headersAndFooters;
    std::optional<std::string> m_footnotes, m_endnotes, m_comments, m_settings, m_styles, m_numbering;
    bool m_macroEnabled = false;
    std::vector<std::pair<std::string, std::string>> m_extra;
    std::vector<std::string> m_without;
    std::vector<std::string> m_stored;
    struct Related
    {
        std::string name, contentType, relationshipType, bytes;
    };
    std::vector<Related> m_related;
};

// Writes a zip holding these entries in this order, deflated except those named in stored.
void WriteZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries,
              const std::vector<std::string>& stored = {});
// The unpacked bytes of one entry; throws std::runtime_error when the package or entry is missing.
std::string ReadPackagePart(const std::string& packagePath, const std::string& entry);
// The stored (compressed) bytes of one entry with its method and CRC, for byte-identity checks.
std::string ReadRawEntry(const std::string& packagePath, const std::string& entry);
// size bytes that no compression shrinks, the same for the same seed.
std::string IncompressibleBytes(std::size_t size, std::uint32_t seed = 1);
// Entry names in archive order.
std::vector<std::string> PackageEntryNames(const std::string& packagePath);

} // namespace testsupport
