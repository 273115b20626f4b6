// The least any accept or reject must do: read every entry, parse and re-serialise the XML parts that hold
// tracked changes with pugixml, and write the package again with libzip (other entries copied as stored).
#include "Floor.h"

#include <pugixml.hpp>
#include <zip.h>

#include <cstdio>
#include <list>
#include <sstream>
#include <string>

namespace {

// The flags keep whitespace-only text, the declaration, the doctype, processing instructions and
// comments as nodes. Parsing then saving therefore carries them through instead of dropping them,
// which is the work a real rewrite has to do.
constexpr unsigned kParseFlags = pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_declaration |
                                 pugi::parse_doctype | pugi::parse_pi | pugi::parse_comments;

// Parts are classed by name suffix alone. Relationship parts count as XML, and so does
// "[Content_Types].xml".
bool isXml(const std::string& name)
{
    return name.ends_with(".xml") || name.ends_with(".rels");
}

// Parts the revision passes rewrite: the stories and the settings.
bool holdsRevisions(const std::string& xml)
{
    // This is a plain substring search with no parsing. "Change " catches property-change elements
    // such as rPrChange followed by their attributes, and trackRevisions marks the settings part.
    // A false match only costs one extra parse.
    for (const char* marker : {"<w:ins ", "<w:del ", "<w:moveFrom", "<w:moveTo", "Change ", "<w:trackRevisions"})
        if (xml.find(marker) != std::string::npos)
            return true;
    return false;
}

// Always returns false, so a caller can report and fail in one statement.
bool fail(const char* what, const std::string& detail)
{
    std::fprintf(stderr, "floor: %s %s\n", what, detail.c_str());
    return false;
}

} // namespace

// Entries whose stat fails and non-XML entries are skipped rather than treated as failures. Every
// XML entry is parsed, not only those holding revisions, and each parsed tree is dropped at once.
// The loop stops at the first entry that cannot be read or parsed, and an archive with no entries
// yields true.
bool ReadFloor(const char* input)
{
    int error = 0;
    zip_t* in = zip_open(input, ZIP_RDONLY, &error);
    if (in == nullptr)
        return fail("cannot open", input);
    bool read = true;
    const zip_int64_t count = zip_get_num_entries(in, 0);
    for (zip_uint64_t i = 0; read && i < static_cast<zip_uint64_t>(count); ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(in, i, 0, &stat) != 0 || !isXml(stat.name))
            continue;
        std::string bytes(stat.size, '\0');
        zip_file_t* file = zip_fopen_index(in, i, 0);
        // A short read counts as a failure, because the byte count must equal the size the stat
        // reported.
        read = file != nullptr && zip_fread(file, bytes.data(), bytes.size()) == static_cast<zip_int64_t>(bytes.size());
        if (file != nullptr)
            zip_fclose(file);
        pugi::xml_document document;
        // The in-place parse writes into bytes instead of copying it. That is acceptable here
        // because the buffer is not used again.
        read = read && document.load_buffer_inplace(bytes.data(), bytes.size(), kParseFlags);
        if (!read)
            fail("cannot read", stat.name);
    }
    // The archive was only read, so it is closed without writing anything.
    zip_discard(in);
    return read;
}

// Entries are written to the new archive in their input order. XML parts containing a revision
// marker are parsed and saved raw. All other entries have their compressed data copied unchanged.
// The first failing step returns false.
bool RewriteFloor(const char* input, const char* output)
{
    int error = 0;
    zip_t* in = zip_open(input, ZIP_RDONLY, &error);
    if (in == nullptr)
        return fail("cannot open", input);
    // ZIP_TRUNCATE replaces any existing file at output.
    zip_t* out = zip_open(output, ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (out == nullptr)
        return fail("cannot create", output);
    std::list<std::string> rewritten; // kept alive until the archive is closed
    const zip_int64_t count = zip_get_num_entries(in, 0);
    for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        // Unlike ReadFloor, an entry that cannot be stat'ed aborts the whole rewrite.
        if (zip_stat_index(in, i, 0, &stat) != 0)
            return fail("cannot read entry of", input);
        const std::string name = stat.name;
        zip_source_t* source = nullptr;
        bool changed = false;
        if (isXml(name)) {
            std::string bytes(stat.size, '\0');
            zip_file_t* file = zip_fopen_index(in, i, 0);
            if (file == nullptr ||
                zip_fread(file, bytes.data(), bytes.size()) != static_cast<zip_int64_t>(bytes.size()))
                return fail("cannot unpack", name);
            zip_fclose(file);
            // XML parts with no marker are never parsed. They fall through to the raw copy below.
            if (holdsRevisions(bytes)) {
                pugi::xml_document document;
                if (!document.load_buffer(bytes.data(), bytes.size(), kParseFlags))
                    return fail("cannot parse", name);
                std::ostringstream serialised;
                // format_no_declaration only stops pugixml from adding a declaration of its own. A
                // declaration kept by parse_declaration is still written as a node.
                document.save(serialised, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
                rewritten.push_back(serialised.str());
                // The buffer is not handed to libzip, which reads it during zip_close. std::list
                // is used because push_back never relocates earlier strings, so the pointers given
                // to libzip stay valid.
                source = zip_source_buffer(out, rewritten.back().data(), rewritten.back().size(), 0);
                changed = true;
            }
        }
        if (!changed)
            source = zip_source_zip(out, in, i, ZIP_FL_COMPRESSED, 0, -1);
        const zip_int64_t index = source == nullptr ? -1 : zip_file_add(out, name.c_str(), source, 0);
        if (index < 0)
            return fail("cannot add", name);
        // Copied entries keep their method, so stored media is not compressed on the way.
        zip_set_file_compression(out, static_cast<zip_uint64_t>(index),
                                 changed ? ZIP_CM_DEFLATE : static_cast<zip_int32_t>(stat.comp_method), 0);
    }
    // The output is actually assembled here. This includes the reads of every copied entry from in
    // and every rewritten buffer.
    if (zip_close(out) != 0)
        return fail("cannot write", output);
    // in may only be discarded after zip_close(out), because the sources copied by zip_source_zip
    // read from it while the output is written.
    zip_discard(in);
    return true;
}
