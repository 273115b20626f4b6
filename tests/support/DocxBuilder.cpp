// Small Word packages built in code for tests, and helpers to look inside packages.
#include "support/DocxBuilder.h"

#include <zip.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace testsupport {

const char* const kWordNamespaces =
    R"( xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main")"
    R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")"
    R"( xmlns:m="http://schemas.openxmlformats.org/officeDocument/2006/math")"
    R"( xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006")"
    R"( xmlns:o="urn:schemas-microsoft-com:office:office" xmlns:v="urn:schemas-microsoft-com:vml")"
    R"( xmlns:w10="urn:schemas-microsoft-com:office:word")"
    R"( xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing")"
    R"( xmlns:wps="http://schemas.microsoft.com/office/word/2010/wordprocessingShape")"
    R"( xmlns:wpg="http://schemas.microsoft.com/office/word/2010/wordprocessingGroup")"
    R"( xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main")"
    R"( xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture")"
    R"( xmlns:w14="http://schemas.microsoft.com/office/word/2010/wordml")"
    R"( xmlns:w15="http://schemas.microsoft.com/office/word/2012/wordml" mc:Ignorable="w14 w15")";

namespace {

const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";
const std::string kWordTypes = "application/vnd.openxmlformats-officedocument.wordprocessingml.";
const std::string kRelationshipTypes = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// Builds a complete part: the XML declaration, then the root element carrying every namespace in
// kWordNamespaces, wrapped around the given inner XML.
std::string root(const std::string& name, const std::string& inner)
{
    return kDeclaration + "<" + name + kWordNamespaces + ">" + inner + "</" + name + ">";
}

// Cuts the name at its last dot: "header1.xml" gives "header1", "a.b.xml" gives "a.b". A name with
// no dot comes back whole, because rfind returns npos and substr then takes everything.
std::string stem(const std::string& name)
{
    return name.substr(0, name.rfind('.'));
}

// Opens a package read-only for the lifetime of the object and discards the handle on destruction,
// so every reader below closes it even when it throws.
struct Archive
{
    explicit Archive(const std::string& path)
    {
        int error = 0;
        zip = zip_open(path.c_str(), ZIP_RDONLY, &error);
        if (zip == nullptr)
            throw std::runtime_error("cannot open package " + path);
    }
    ~Archive() { zip_discard(zip); }
    // Looks an entry up by its exact name and throws instead of returning libzip's negative "not
    // found".
    zip_int64_t index(const std::string& entry) const
    {
        const zip_int64_t found = zip_name_locate(zip, entry.c_str(), 0);
        if (found < 0)
            throw std::runtime_error("no entry " + entry);
        return found;
    }
    // flags pass straight to zip_fopen_index, so ZIP_FL_COMPRESSED returns the bytes as stored and
    // 0 returns them unpacked.
    std::string read(const std::string& entry, zip_flags_t flags) const
    {
        // The unique_ptr closes the entry on every exit path, including the throw below.
        std::unique_ptr<zip_file_t, decltype(&zip_fclose)> file(
            zip_fopen_index(zip, static_cast<zip_uint64_t>(index(entry)), flags), &zip_fclose);
        if (!file)
            throw std::runtime_error("cannot read entry " + entry);
        std::string bytes;
        char buffer[65536];
        zip_int64_t got = 0;
        // Reads in 64 KiB chunks until zip_fread returns 0 at the end of the entry.
        while ((got = zip_fread(file.get(), buffer, sizeof buffer)) > 0)
            bytes.append(buffer, static_cast<std::size_t>(got));
        return bytes;
    }
    zip_t* zip = nullptr;
};

} // namespace

// Each setter returns *this so calls chain. Setters of single parts replace any earlier value,
// while header, footer, related, part, stored and without append.
DocxBuilder& DocxBuilder::body(std::string xml)
{
    m_body = std::move(xml);
    return *this;
}

DocxBuilder& DocxBuilder::header(const std::string& name, std::string xml, std::string type)
{
    m_headersAndFooters.push_back({name, std::move(xml), std::move(type), false});
    return *this;
}

DocxBuilder& DocxBuilder::footer(const std::string& name, std::string xml, std::string type)
{
    m_headersAndFooters.push_back({name, std::move(xml), std::move(type), true});
    return *this;
}

DocxBuilder& DocxBuilder::footnotes(std::string xml)
{
    m_footnotes = std::move(xml);
    return *this;
}

DocxBuilder& DocxBuilder::endnotes(std::string xml)
{
    m_endnotes = std::move(xml);
    return *this;
}

DocxBuilder& DocxBuilder::comments(std::string xml)
{
    m_comments = std::move(xml);
    return *this;
}

DocxBuilder& DocxBuilder::settings(std::string xml)
{
    m_settings = std::move(xml);
    return *this;
}

DocxBuilder& DocxBuilder::styles(std::string xml)
{
    m_styles = std::move(xml);
    return *this;
}

DocxBuilder& DocxBuilder::numbering(std::string xml)
{
    m_numbering = std::move(xml);
    return *this;
}

DocxBuilder& DocxBuilder::macroEnabled()
{
    m_macroEnabled = true;
    return *this;
}

DocxBuilder& DocxBuilder::related(const std::string& name, const std::string& contentType,
                                  const std::string& relationshipType, std::string bytes)
{
    m_related.push_back({name, contentType, relationshipType, std::move(bytes)});
    return *this;
}

DocxBuilder& DocxBuilder::part(const std::string& name, std::string bytes)
{
    m_extra.emplace_back(name, std::move(bytes));
    return *this;
}

DocxBuilder& DocxBuilder::stored(const std::string& name)
{
    m_stored.push_back(name);
    return *this;
}

DocxBuilder& DocxBuilder::without(const std::string& name)
{
    m_without.push_back(name);
    return *this;
}

// Assembles every package entry in memory. Generated parts go through add, which keeps the content
// types, the main part's relationships and the part list in step. Entries from part() then replace
// or join them, and names given to without are dropped last.
std::vector<std::pair<std::string, std::string>> DocxBuilder::entries() const
{
    std::string types =
        kDeclaration +
        R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
        R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
        R"(<Default Extension="xml" ContentType="application/xml"/>)";
    std::string relationships;
    std::vector<std::pair<std::string, std::string>> parts;
    // Each call registers one part three ways: an Override in [Content_Types].xml, a relationship
    // whose Id is the name's stem and whose Target is relative to word/, and the entry itself
    // under word/.
    auto add = [&](const std::string& name, const std::string& contentType, const std::string& type,
                   const std::string& bytes) {
        types += "<Override PartName=\"/word/" + name + "\" ContentType=\"" + contentType + "\"/>";
        relationships += "<Relationship Id=\"" + stem(name) + "\" Type=\"" + type + "\" Target=\"" + name + "\"/>";
        parts.emplace_back("word/" + name, bytes);
    };

    // Collects one reference element per header or footer. These are used only when the builder
    // supplies the body's sectPr.
    std::string references;
    for (const auto& story : m_headersAndFooters) {
        const std::string kind = story.footer ? "footer" : "header";
        add(story.name, kWordTypes + kind + "+xml", kRelationshipTypes + kind,
            root(story.footer ? "w:ftr" : "w:hdr", story.xml));
        references += "<w:" + kind + "Reference w:type=\"" + story.type + "\" r:id=\"" + stem(story.name) + "\"/>";
    }
    // Holds a reference to a member optional, so the list below skips unset parts without copying
    // their XML.
    struct Single
    {
        const std::optional<std::string>& xml;
        const char* kind; // file stem, content type and relationship type at once
        const char* rootName;
    };
    // The fixed order of this list fixes the order of these parts in the package and in the
    // relationships file.
    for (const Single& single :
         {Single{m_footnotes, "footnotes", "w:footnotes"}, Single{m_endnotes, "endnotes", "w:endnotes"},
          Single{m_comments, "comments", "w:comments"}, Single{m_settings, "settings", "w:settings"},
          Single{m_styles, "styles", "w:styles"}, Single{m_numbering, "numbering", "w:numbering"}})
        if (single.xml)
            add(std::string(single.kind) + ".xml", kWordTypes + single.kind + "+xml", kRelationshipTypes + single.kind,
                root(single.rootName, *single.xml));
    if (m_macroEnabled)
        add("vbaProject.bin", "application/vnd.ms-office.vbaProject",
            "http://schemas.microsoft.com/office/2006/relationships/vbaProject",
            std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + " macro project stand-in");

    for (const auto& extra : m_related)
        add(extra.name, extra.contentType, extra.relationshipType, extra.bytes);

    // A body keeps its own section properties only when it ends with "</w:sectPr>", which is 11
    // characters long. Otherwise a sectPr is appended, even when one appears earlier. For example,
    // the body "<w:p/><w:sectPr/>" ends in "/>", so 17 != npos + 11 and a second sectPr is added.
    std::string body = m_body;
    if (body.find("<w:sectPr") == std::string::npos || body.rfind("</w:sectPr>") + 11 != body.size())
        body += "<w:sectPr>" + references + "<w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr>";
    // The main part's content type is the only change to document.xml that macroEnabled makes.
    const std::string mainType =
        m_macroEnabled ? "application/vnd.ms-word.document.macroEnabled.main+xml" : kWordTypes + "document.main+xml";
    types += "<Override PartName=\"/word/document.xml\" ContentType=\"" + mainType + "\"/></Types>";

    // The four fixed entries come first, with [Content_Types].xml leading, and are followed by the
    // parts registered through add.
    std::vector<std::pair<std::string, std::string>> all{
        {"[Content_Types].xml", types},
        {"_rels/.rels", kDeclaration +
                            R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
                            R"(<Relationship Id="rId1" Type=")" +
                            kRelationshipTypes + R"(officeDocument" Target="word/document.xml"/></Relationships>)"},
        {"word/document.xml", root("w:document", "<w:body>" + body + "</w:body>")},
        {"word/_rels/document.xml.rels",
         kDeclaration + R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)" +
             relationships + "</Relationships>"},
    };
    all.insert(all.end(), parts.begin(), parts.end());
    // Matching uses full entry names such as "word/document.xml", so part() can overwrite even
    // generated entries like [Content_Types].xml. If one name is given twice, the second replaces
    // the first.
    for (const auto& extra : m_extra) {
        const auto existing =
            std::find_if(all.begin(), all.end(), [&](const auto& entry) { return entry.first == extra.first; });
        if (existing != all.end())
            existing->second = extra.second;
        else
            all.push_back(extra);
    }
    // Runs after the extras are merged, so a name given to both part and without is left out.
    std::erase_if(all, [&](const auto& entry) {
        return std::find(m_without.begin(), m_without.end(), entry.first) != m_without.end();
    });
    return all;
}

// The names given to stored go to WriteZip, which compares them with full entry names.
std::string DocxBuilder::write(const std::filesystem::path& folder, const std::string& fileName) const
{
    const std::string path = (folder / fileName).string();
    WriteZip(path, entries(), m_stored);
    return path;
}

// ZIP_TRUNCATE replaces any existing file at path. Nothing reaches the disk until zip_close.
void WriteZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries,
              const std::vector<std::string>& stored)
{
    int error = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (zip == nullptr)
        throw std::runtime_error("cannot create " + path);
    for (const auto& [name, bytes] : entries) {
        // libzip does not copy a buffer source; it reads the bytes at zip_close. This is possible
        // only because entries outlives the whole call.
        zip_source_t* source = zip_source_buffer(zip, bytes.data(), bytes.size(), 0);
        // ZIP_FL_OVERWRITE makes a later entry with the same name replace an earlier one rather
        // than fail.
        const zip_int64_t index = source == nullptr ? -1 : zip_file_add(zip, name.c_str(), source, ZIP_FL_OVERWRITE);
        if (index < 0) {
            // A source that zip_file_add refused still belongs to the caller. It is freed here,
            // and the archive is discarded so no partial file is written.
            zip_source_free(source);
            zip_discard(zip);
            throw std::runtime_error("cannot add " + name + " to " + path);
        }
        // Only entries named in stored are written with method ZIP_CM_STORE; all others are
        // deflated.
        const bool store = std::find(stored.begin(), stored.end(), name) != stored.end();
        zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), store ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
    }
    // When zip_close fails, the handle stays open and must still be discarded.
    if (zip_close(zip) != 0) {
        zip_discard(zip);
        throw std::runtime_error("cannot write " + path);
    }
}

std::string ReadPackagePart(const std::string& packagePath, const std::string& entry)
{
    return Archive(packagePath).read(entry, 0);
}

// Builds "method/crc/bytes": the zip compression method (0 for stored, 8 for deflated), the CRC-32
// in decimal, then the raw stored bytes. Two entries compare equal only if all three match.
std::string ReadRawEntry(const std::string& packagePath, const std::string& entry)
{
    const Archive archive(packagePath);
    zip_stat_t stat;
    zip_stat_init(&stat);
    zip_stat_index(archive.zip, static_cast<zip_uint64_t>(archive.index(entry)), 0, &stat);
    return std::to_string(stat.comp_method) + "/" + std::to_string(stat.crc) + "/" +
           archive.read(entry, ZIP_FL_COMPRESSED);
}

// Names are returned in archive index order, which for packages written by WriteZip is the order
// of the entries given.
std::vector<std::string> PackageEntryNames(const std::string& packagePath)
{
    const Archive archive(packagePath);
    std::vector<std::string> names;
    const zip_int64_t count = zip_get_num_entries(archive.zip, 0);
    for (zip_int64_t i = 0; i < count; ++i)
        names.emplace_back(zip_get_name(archive.zip, static_cast<zip_uint64_t>(i), 0));
    return names;
}

// A 32-bit linear congruential generator; unsigned arithmetic wraps modulo 2^32, so the sequence
// is the same on every platform.
std::string IncompressibleBytes(std::size_t size, std::uint32_t seed)
{
    std::string bytes(size, '\0');
    for (auto& byte : bytes) {
        seed = seed * 1664525u + 1013904223u;
        // Keeps the top 8 bits of each state, because the low bits of this generator repeat with
        // short periods. With seed 1, the state becomes 1015568748, and 1015568748 >> 24 gives a
        // first byte of 60.
        byte = static_cast<char>(seed >> 24);
    }
    return bytes;
}

} // namespace testsupport
