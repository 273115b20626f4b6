// Writes a large Word package for the benchmarks: paragraphs, tracked changes of every kind, sections
// with headers and footers, and a big media part streamed into the zip.
//
//   make_docx OUT [--paragraphs N] [--revisions N] [--kinds ins,del,move,format,mark,row]
//                 [--sections N] [--inherit-headers] [--root-namespaces N] [--media-mb N] [--media-stored]
//
// Each section has its own header and footer, or with --inherit-headers only the first has them and
// the others inherit them. --root-namespaces adds N namespace declarations to the main part's root.
#include <zip.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Each default applies when its flag is absent. After parse, sections is at least 1 and kinds is
// not empty.
struct Options
{
    std::string out;
    long paragraphs = 1000;
    long revisions = 1000;
    // Revisions cycle through these kinds in this order.
    std::vector<std::string> kinds{"ins", "del", "move", "format", "mark", "row"};
    long sections = 1;
    bool inheritHeaders = false;
    long rootNamespaces = 0;
    long mediaMegabytes = 0;
    bool mediaStored = false;
};

// Every story root binds both prefixes. The r prefix is needed by the header and footer references
// in sectPr.
const char* const kNamespaces = R"(xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" )"
                                R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")";
// A relationship kind such as "header" or "image" is appended to this base.
const char* const kRelationshipType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
// The leading space lets these attributes follow an id attribute directly.
const char* const kAttributes = R"( w:author="Bench" w:date="2024-01-01T00:00:00Z")";

// Media bytes generated on the fly, so the generator never holds the part in memory.
struct MediaStream
{
    // Total number of bytes the stream produces.
    std::uint64_t size = 0;
    // Bytes produced since the last open. Reads end when this reaches size.
    std::uint64_t offset = 0;
    // Starts from a fixed value, so the bytes depend only on how many have been read so far.
    std::uint64_t state = 88172645463325252ULL;
};

// libzip drives this callback with one command at a time, and user is the MediaStream passed to
// zip_source_function.
zip_int64_t mediaCallback(void* user, void* data, zip_uint64_t length, zip_source_cmd_t command)
{
    auto* media = static_cast<MediaStream*>(user);
    switch (command) {
    case ZIP_SOURCE_OPEN:
        media->offset = 0;
        return 0;
    case ZIP_SOURCE_READ: {
        // Example: with size 1048576, offset 1040000 and length 16384, count is 8576. The next
        // read returns 0, which tells libzip the data has ended.
        const auto count = std::min<std::uint64_t>(length, media->size - media->offset);
        auto* bytes = static_cast<unsigned char*>(data);
        for (std::uint64_t i = 0; i < count; ++i) {
            // Three shift-and-xor steps advance the state, and the low byte of the result becomes
            // the output byte.
            media->state ^= media->state << 13;
            media->state ^= media->state >> 7;
            media->state ^= media->state << 17;
            bytes[i] = static_cast<unsigned char>(media->state);
        }
        media->offset += count;
        return static_cast<zip_int64_t>(count);
    }
    case ZIP_SOURCE_CLOSE:
        return 0;
    case ZIP_SOURCE_STAT: {
        auto* stat = static_cast<zip_stat_t*>(data);
        zip_stat_init(stat);
        stat->size = media->size;
        stat->valid |= ZIP_STAT_SIZE;
        // The stat reports only the uncompressed size and marks that field valid. The return value
        // is the size of the structure filled in.
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        // Returns the size of the two-int error record libzip expects for this command.
        return 2 * sizeof(int);
    case ZIP_SOURCE_FREE:
        // The MediaStream allocated in main is owned by the source from then on, and is deleted
        // here when libzip frees the source.
        delete media;
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        // The trailing -1 ends the list of supported commands.
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
        // Any command not listed as supported is refused.
        return -1;
    }
}

// Each paragraph is numbered and has nearly the same length, so document size grows linearly with
// the count.
std::string text(long n)
{
    return "Paragraph " + std::to_string(n) + " of the benchmark document, with some ordinary words in it.";
}

// One tracked change of the given kind, as a whole paragraph (a table for table rows).
std::string revision(const std::string& kind, long id)
{
    // The leading space lets the id attribute be appended directly after an element name.
    const std::string ids = " w:id=\"" + std::to_string(id) + "\"";
    const std::string run = "<w:r><w:t xml:space=\"preserve\">" + text(id) + "</w:t></w:r>";
    // An inserted run followed by an ordinary run with the same text.
    if (kind == "ins")
        return "<w:p><w:ins" + ids + kAttributes + ">" + run + "</w:ins>" + run + "</w:p>";
    // The deleted copy holds its text in w:delText, as deleted runs require.
    if (kind == "del")
        return "<w:p>" + run + "<w:del" + ids + kAttributes + "><w:r><w:delText>" + text(id) +
               "</w:delText></w:r></w:del></w:p>";
    // Each move uses four ids. id marks the move-from range start and end, id+1 the moveFrom, id+2
    // the move-to range start and end, and id+3 the moveTo. The shared w:name "move<id>" ties the
    // two ranges together. Example: id 10 uses 10, 11, 12 and 13.
    if (kind == "move") {
        const std::string name = " w:name=\"move" + std::to_string(id) + "\"";
        return "<w:p><w:moveFromRangeStart" + ids + kAttributes + name + "/><w:moveFrom w:id=\"" +
               std::to_string(id + 1) + "\"" + kAttributes + ">" + run + "</w:moveFrom><w:moveFromRangeEnd" + ids +
               "/></w:p><w:p><w:moveToRangeStart w:id=\"" + std::to_string(id + 2) + "\"" + kAttributes + name +
               "/><w:moveTo w:id=\"" + std::to_string(id + 3) + "\"" + kAttributes + ">" + run +
               "</w:moveTo><w:moveToRangeEnd w:id=\"" + std::to_string(id + 2) + "\"/></w:p>";
    }
    // The run is now bold, and the rPrChange records the former properties (italic).
    if (kind == "format")
        return "<w:p><w:r><w:rPr><w:b/><w:rPrChange" + ids + kAttributes +
               "><w:rPr><w:i/></w:rPr></w:rPrChange></w:rPr><w:t>" + text(id) + "</w:t></w:r></w:p>";
    // An ins inside the paragraph properties' rPr marks the paragraph mark itself as inserted. Any
    // kind not matched up to here, "row" included, produces the table form below.
    if (kind == "mark")
        return "<w:p><w:pPr><w:rPr><w:ins" + ids + kAttributes + "/></w:rPr></w:pPr>" + run + "</w:p>";
    // A table row inserted with change tracking on.
    return "<w:tbl><w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/></w:tblPr><w:tblGrid><w:gridCol/></w:tblGrid>"
           "<w:tr><w:tc><w:p>" +
           run + "</w:p></w:tc></w:tr><w:tr><w:trPr><w:ins" + ids + kAttributes +
           "/></w:trPr><w:tc><w:p><w:ins w:id=\"" + std::to_string(id + 1) + "\"" + kAttributes + ">" + run +
           "</w:ins></w:p></w:tc></w:tr></w:tbl><w:p/>";
}

std::string sectionProperties(long section, const Options& options)
{
    const std::string n = std::to_string(section);
    // With --inherit-headers, sections after the first get no header or footer references, so they
    // inherit those of the section before them.
    if (options.inheritHeaders && section > 1)
        return "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr>";
    // The rIdH<n> and rIdF<n> ids must match the relationships main writes for header<n>.xml and
    // footer<n>.xml.
    return "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdH" + n +
           "\"/><w:footerReference w:type=\"default\" r:id=\"rIdF" + n +
           "\"/><w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr>";
}

// A header or footer part holding one inserted paragraph. Its id, 900000000 + 4·section (900000004
// for section 1), lies far above the ids documentXml gives the body.
std::string story(const char* root, long section)
{
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><w:") + root + " " + kNamespaces +
           ">" + revision("ins", 900000000 + section * 4) + "</w:" + root + ">";
}

// Returns false on an unknown flag, on a second positional argument, or when there is no output
// path or no kind.
bool parse(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the following argument and advances i past it. A flag given last receives "",
        // which atol reads as 0; --sections then becomes 1 through the max.
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : ""; };
        if (arg == "--paragraphs")
            options.paragraphs = std::atol(value());
        else if (arg == "--revisions")
            options.revisions = std::atol(value());
        else if (arg == "--sections")
            options.sections = std::max(1L, std::atol(value()));
        else if (arg == "--inherit-headers")
            options.inheritHeaders = true;
        else if (arg == "--root-namespaces")
            options.rootNamespaces = std::atol(value());
        else if (arg == "--media-mb")
            options.mediaMegabytes = std::atol(value());
        else if (arg == "--media-stored")
            options.mediaStored = true;
        else if (arg == "--kinds") {
            // --kinds replaces the default list rather than adding to it. "--kinds" with an empty
            // value leaves the list empty, and parse then fails.
            options.kinds.clear();
            std::stringstream list(value());
            for (std::string kind; std::getline(list, kind, ',');)
                options.kinds.push_back(kind);
        } else if (arg.starts_with("--") || !options.out.empty())
            return false;
        else
            options.out = arg;
    }
    // The non-empty kinds list is what lets documentXml take a modulus by its size.
    return !options.out.empty() && !options.kinds.empty();
}

// Builds the main part. The first `revisions` blocks are tracked changes cycling through kinds,
// and any remaining blocks up to `paragraphs` are plain paragraphs. With more revisions than
// paragraphs, the block count is the revision count.
std::string documentXml(const Options& options)
{
    std::string body;
    // A rough estimate of about 200 bytes per block, so the body does not reallocate repeatedly as
    // it grows.
    body.reserve(static_cast<std::size_t>(options.paragraphs + options.revisions) * 200);
    const long total = std::max(options.paragraphs, options.revisions);
    // Ceiling division. Example: 1000 blocks in 3 sections gives 334 per section.
    const long perSection = (total + options.sections - 1) / options.sections;
    for (long i = 0; i < total; ++i) {
        // Revision ids step by 4, so the four ids a move uses never collide with the next block's.
        // Example: i=0 uses 10–13 and i=1 starts at 14.
        if (i < options.revisions)
            body += revision(options.kinds[static_cast<std::size_t>(i) % options.kinds.size()], 10 + i * 4);
        else
            body += "<w:p><w:r><w:t>" + text(i) + "</w:t></w:r></w:p>";
        const long section = i / perSection + 1;
        // A paragraph carrying sectPr in its pPr ends a section. Example with 334 per section:
        // breaks follow i=333 (section 1) and i=667 (section 2). At i=999, 1000 is not a multiple
        // of 334, so no break is added there.
        if ((i + 1) % perSection == 0 && section < options.sections)
            body += "<w:p><w:pPr>" + sectionProperties(section, options) + "</w:pPr></w:p>";
    }
    // The last section's properties close the body directly instead of sitting in a paragraph.
    body += sectionProperties(options.sections, options);
    std::string declarations;
    // Adds declarations b0, b1 and so on, each bound to a distinct URN, to enlarge the root
    // element.
    for (long n = 0; n < options.rootNamespaces; ++n)
        declarations += " xmlns:b" + std::to_string(n) + "=\"urn:bench:" + std::to_string(n) + "\"";
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><w:document ") + kNamespaces +
           declarations + "><w:body>" + body + "</w:body></w:document>";
}

} // namespace

// All parts are built as strings first. The archive is written only after every part is ready, and
// the media part is streamed in last.
int main(int argc, char** argv)
{
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: make_docx OUT [--paragraphs N] [--revisions N] [--kinds ins,del,move,format,mark,row] "
                     "[--sections N] [--inherit-headers] [--root-namespaces N] [--media-mb N] [--media-stored]\n");
        return 2;
    }
    std::vector<std::pair<std::string, std::string>> parts;
    // Defaults cover .rels, .xml and .png. Each header and footer receives its own Override in the
    // loop below.
    std::string types =
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
        R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
        R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
        R"(<Default Extension="xml" ContentType="application/xml"/>)"
        R"(<Default Extension="png" ContentType="image/png"/>)"
        R"(<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>)";
    std::string documentRels =
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
        R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
    // When inheriting, only section 1 has header and footer parts, which matches the references
    // sectionProperties writes.
    const long headedSections = options.inheritHeaders ? 1 : options.sections;
    for (long s = 1; s <= headedSections; ++s) {
        const std::string n = std::to_string(s);
        for (const char* kind : {"header", "footer"}) {
            const std::string name = std::string(kind) + n + ".xml";
            types += "<Override PartName=\"/word/" + name +
                     "\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml." + kind +
                     "+xml\"/>";
            // The first letter of kind distinguishes header from footer, giving ids rIdH<n> and
            // rIdF<n>.
            documentRels += std::string("<Relationship Id=\"rId") + (kind[0] == 'h' ? "H" : "F") + n + "\" Type=\"" +
                            kRelationshipType + kind + "\" Target=\"" + name + "\"/>";
            parts.emplace_back("word/" + name, story(kind[0] == 'h' ? "hdr" : "ftr", s));
        }
    }
    // The image relationship is written only when a media part will be added.
    if (options.mediaMegabytes > 0)
        documentRels += std::string("<Relationship Id=\"rIdImage\" Type=\"") + kRelationshipType +
                        "image\" Target=\"media/image1.png\"/>";
    types += "</Types>";
    documentRels += "</Relationships>";
    // Each insert goes at the front, so the final order is [Content_Types].xml, _rels/.rels, the
    // document relationships, the main part, then the headers and footers.
    parts.insert(parts.begin(), {"word/document.xml", documentXml(options)});
    parts.insert(parts.begin(), {"word/_rels/document.xml.rels", documentRels});
    parts.insert(parts.begin(),
                 {"_rels/.rels",
                  std::string(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                              R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
                              R"(<Relationship Id="rId1" Type=")") +
                      kRelationshipType + R"(officeDocument" Target="word/document.xml"/></Relationships>)"});
    parts.insert(parts.begin(), {"[Content_Types].xml", types});

    int error = 0;
    zip_t* zip = zip_open(options.out.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (zip == nullptr) {
        std::fprintf(stderr, "make_docx: cannot create %s\n", options.out.c_str());
        return 1;
    }
    for (const auto& [name, bytes] : parts) {
        // The buffer is not handed to libzip and is read during zip_close. The strings in parts
        // live until main returns, so they outlast that read.
        zip_source_t* source = zip_source_buffer(zip, bytes.data(), bytes.size(), 0);
        if (source == nullptr || zip_file_add(zip, name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
            std::fprintf(stderr, "make_docx: cannot add %s: %s\n", name.c_str(), zip_strerror(zip));
            return 1;
        }
    }
    if (options.mediaMegabytes > 0) {
        auto* media = new MediaStream;
        // Megabytes are converted to bytes. Example: --media-mb 5 gives 5242880.
        media->size = static_cast<std::uint64_t>(options.mediaMegabytes) * 1024 * 1024;
        zip_source_t* source = zip_source_function(zip, mediaCallback, media);
        const zip_int64_t index = source == nullptr ? -1 : zip_file_add(zip, "word/media/image1.png", source, 0);
        // The last argument is the deflate level: 1 selects the fastest compression, and it has no
        // effect when the part is stored.
        if (index < 0 || zip_set_file_compression(zip, static_cast<zip_uint64_t>(index),
                                                  options.mediaStored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 1) != 0) {
            std::fprintf(stderr, "make_docx: cannot add the media part: %s\n", zip_strerror(zip));
            return 1;
        }
    }
    // Every part is actually written here, including the media stream drawn through mediaCallback.
    if (zip_close(zip) != 0) {
        std::fprintf(stderr, "make_docx: cannot write %s: %s\n", options.out.c_str(), zip_strerror(zip));
        return 1;
    }
    return 0;
}
