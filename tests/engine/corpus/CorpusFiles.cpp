// Reading the shared corpus: its manifest, the parts of a package, and paragraph texts.
#include "CorpusFiles.h"

#include "engine/ooxml/RevisionCatalogue.h"
#include "engine/ooxml/TreeWalk.h"

#include <zip.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

namespace corpus {

// Looks for the corpus beside the source tree: CORVANEL_SOURCE_DIR/../shared/corpus, or
// ./../shared/corpus from the working directory when the variable is unset. A folder without
// MANIFEST.tsv counts as absent, which the corpus test turns into a skip.
std::optional<std::filesystem::path> CorpusFolder()
{
    const char* source = std::getenv("CORVANEL_SOURCE_DIR");
    const auto folder = std::filesystem::path(source ? source : ".") / ".." / "shared" / "corpus";
    if (!std::filesystem::exists(folder / "MANIFEST.tsv"))
        return std::nullopt;
    return folder;
}

std::vector<Entry> ReadManifest(const std::filesystem::path& folder)
{
    std::vector<Entry> entries;
    std::ifstream in(folder / "MANIFEST.tsv");
    std::string line;
    std::vector<std::string> header;
    // The first line read becomes the header. A blank line there leaves header empty, so the next
    // line is taken as the header instead.
    while (std::getline(in, line)) {
        std::vector<std::string> cells;
        std::stringstream row(line);
        // getline splits on tabs; a trailing empty cell produces no element, so a row may be
        // shorter than the header.
        for (std::string cell; std::getline(row, cell, '\t');)
            cells.push_back(cell);
        if (header.empty()) {
            header = cells;
            continue;
        }
        std::map<std::string, std::string> named;
        // Cells are matched to column names by position. Cells beyond the header are ignored, and
        // columns a row lacks read as empty strings through operator[].
        for (std::size_t i = 0; i < header.size() && i < cells.size(); ++i)
            named[header[i]] = cells[i];
        // hasRevisions is true only for the exact text "yes".
        entries.push_back({named["relpath"], named["ext"], named["status"], named["has_revisions"] == "yes"});
    }
    return entries;
}

// Returns the text of each .xml and .rels entry, keyed by its name inside the archive. An archive
// that cannot be opened gives an empty map, and an entry whose stat, open or full read fails is
// left out rather than stored in part.
std::map<std::string, std::string> ReadXmlParts(const std::filesystem::path& package)
{
    std::map<std::string, std::string> parts;
    int error = 0;
    // zip_discard closes the read-only archive without writing anything back.
    std::unique_ptr<zip_t, decltype(&zip_discard)> archive(zip_open(package.c_str(), ZIP_RDONLY, &error), &zip_discard);
    if (!archive)
        return parts;
    const auto count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const std::string name = zip_get_name(archive.get(), static_cast<zip_uint64_t>(i), 0);
        if (!name.ends_with(".xml") && !name.ends_with(".rels"))
            continue;
        zip_stat_t stat;
        if (zip_stat_index(archive.get(), static_cast<zip_uint64_t>(i), 0, &stat) != 0)
            continue;
        std::unique_ptr<zip_file_t, decltype(&zip_fclose)> file(
            zip_fopen_index(archive.get(), static_cast<zip_uint64_t>(i), 0), &zip_fclose);
        if (!file)
            continue;
        // The buffer is sized from the uncompressed size, and the entry is kept only if exactly
        // that many bytes were read.
        std::string data(stat.size, '\0');
        if (zip_fread(file.get(), data.data(), stat.size) == static_cast<zip_int64_t>(stat.size))
            parts[name] = std::move(data);
    }
    return parts;
}

// Lists every entry name whatever its extension, unlike ReadXmlParts; an archive that cannot be
// opened gives an empty list.
std::vector<std::string> ListEntries(const std::filesystem::path& package)
{
    std::vector<std::string> names;
    int error = 0;
    std::unique_ptr<zip_t, decltype(&zip_discard)> archive(zip_open(package.c_str(), ZIP_RDONLY, &error), &zip_discard);
    if (!archive)
        return names;
    const auto count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i)
        names.emplace_back(zip_get_name(archive.get(), static_cast<zip_uint64_t>(i), 0));
    return names;
}

// Manifest rows that have revisions, a status of exactly "ok" and one of the given extensions,
// returned as relative paths in manifest order.
std::vector<std::string> DocumentsWithRevisions(const std::filesystem::path& folder,
                                                const std::set<std::string>& extensions)
{
    std::vector<std::string> documents;
    for (const auto& entry : ReadManifest(folder))
        if (entry.hasRevisions && entry.status == "ok" && extensions.contains(entry.ext))
            documents.push_back(entry.relpath);
    return documents;
}

std::vector<std::string> PackagesWithRevisions(const std::filesystem::path& folder)
{
    return DocumentsWithRevisions(folder, {".docx", ".docm", ".dotx", ".dotm"});
}

// Reads a list from tests/engine/corpus under the source directory and skips blank lines and lines
// starting with #. Each other line yields the key relpath, a tab, then the second column, so a
// line holding only a path gives the path followed by a tab. A missing file gives an empty set.
std::set<std::string> ReadKnownDifferences(const std::string& listName)
{
    const char* source = std::getenv("CORVANEL_SOURCE_DIR");
    std::ifstream in(std::filesystem::path(source ? source : ".") / "tests" / "engine" / "corpus" / listName);
    std::set<std::string> known;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::stringstream row(line);
        std::string relpath, mode;
        std::getline(row, relpath, '\t');
        std::getline(row, mode, '\t');
        known.insert(relpath + "\t" + mode);
    }
    return known;
}

// Compares stories by name, in the map's name order, and returns a description of the first one
// that differs, or an empty string when none does. Stories the reference lacks or cannot parse are
// skipped.
std::string CompareStories(const std::map<std::string, pugi::xml_node>& ours,
                           const std::map<std::string, std::string>& referenceParts)
{
    for (const auto& [name, root] : ours) {
        pugi::xml_document reference;
        const auto found = referenceParts.find(name);
        if (found == referenceParts.end() || !LoadXml(reference, found->second))
            continue;
        const auto mine = ParagraphTexts(root);
        const auto theirs = ParagraphTexts(reference);
        if (mine == theirs)
            continue;
        // i becomes the length of the common prefix. With 5 paragraphs on our side and 4 on
        // theirs, all 4 equal, the message reads "5 paragraphs vs the reference's 4, first
        // difference at 4" and quotes only our fifth paragraph.
        std::size_t i = 0;
        while (i < mine.size() && i < theirs.size() && mine[i] == theirs[i])
            ++i;
        std::ostringstream text;
        text << name << ": " << mine.size() << " paragraphs vs the reference's " << theirs.size()
             << ", first difference at " << i;
        // Each side's paragraph is quoted only if it exists at i, cut to its first 60 bytes.
        if (i < mine.size())
            text << " ours \"" << mine[i].substr(0, 60) << "\"";
        if (i < theirs.size())
            text << " reference \"" << theirs[i].substr(0, 60) << "\"";
        return text.str();
    }
    return {};
}

bool LoadXml(pugi::xml_document& document, const std::string& text)
{
    // parse_ws_pcdata keeps whitespace-only text nodes, which pugixml drops by default. Without
    // it, a w:t holding only a space would read as empty and join its neighbours' words.
    return document.load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_ws_pcdata);
}

std::string MainPartName(const std::map<std::string, std::string>& parts)
{
    // The package root relationships name the main part. Without them, or without an
    // officeDocument relationship, word/document.xml is assumed; a failed parse leaves an empty
    // document, so the loop finds nothing and the default applies.
    const auto rels = parts.find("_rels/.rels");
    if (rels == parts.end())
        return "word/document.xml";
    pugi::xml_document document;
    LoadXml(document, rels->second);
    for (const auto relationship : document.first_child().children()) {
        const std::string type = relationship.attribute("Type").value();
        if (type.ends_with("/officeDocument")) {
            std::string target = relationship.attribute("Target").value();
            // Targets here are relative to the package root, so only a leading slash needs
            // stripping: /word/document.xml becomes word/document.xml.
            return target.starts_with("/") ? target.substr(1) : target;
        }
    }
    return "word/document.xml";
}

namespace {

// True when a choice beside this fallback holds text of its own (a text box does; a symbol written as
// w16se:symEx does not, its character is only in the fallback).
bool ChoiceHasText(pugi::xml_node fallback, const engine::ooxml::PartNames& names)
{
    // Scans every mc:Choice sibling under the same parent, so a fallback is judged against all
    // choices of its AlternateContent. Any w:t or w:p anywhere inside one counts as text.
    for (const auto choice : fallback.parent().children()) {
        if (!names.is(choice, engine::ooxml::Ns::Mc, "Choice"))
            continue;
        if (choice.find_node([&](pugi::xml_node node) { return names.isW(node, "t") || names.isW(node, "p"); }))
            return true;
    }
    return false;
}

} // namespace

std::vector<std::string> ParagraphTexts(pugi::xml_node root)
{
    // ElementRoot lets callers pass a whole document or an element; every name test below goes
    // through the PartNames built for that root.
    root = engine::passes::ElementRoot(root);
    const engine::ooxml::PartNames names(root);
    std::vector<std::string> texts;
    std::vector<std::size_t> open; // index in texts of each enclosing paragraph
    engine::passes::WalkTree(
        root,
        [&](pugi::xml_node node) {
            if (node.type() != pugi::node_element)
                return false;
            // A paragraph gets its entry when it opens, so a paragraph nested in another (a text
            // box inside a run) comes after the outer one, and text always goes to the innermost
            // open paragraph.
            if (names.isW(node, "p")) {
                open.push_back(texts.size());
                texts.emplace_back();
            } else if (!open.empty() && names.isW(node, "t")) {
                texts[open.back()] += node.text().get();
            } else if (!open.empty() && names.isW(node, "tab") && names.isW(node.parent(), "r")) {
                texts[open.back()] += '\t';
            }
            return true;
        },
        [&](pugi::xml_node node) {
            // Closing a paragraph pops it, so text that follows a nested paragraph goes back to
            // the outer one.
            if (names.isW(node, "p"))
                open.pop_back();
        });
    return texts;
}

namespace {

// The code point starting at text[i] and its length in bytes; a stray byte counts as itself.
std::pair<char32_t, std::size_t> DecodeUtf8(const std::string& text, std::size_t i)
{
    // Worked example: é is C3 A9. The lead C3 gives length 2, is masked with 0x7f >> 2 = 0x1f to
    // 0x03, and then (0x03 << 6) | (A9 & 0x3f) = 0xE9. A continuation byte in lead position, or a
    // sequence cut short by the end of the text, is returned alone with length 1; continuation
    // bytes are not checked.
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 1;
    if (length == 1 || i + length > text.size())
        return {lead, 1};
    char32_t code = lead & (0x7f >> length);
    for (std::size_t k = 1; k < length; ++k)
        code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3f);
    return {code, length};
}

// Characters one side writes and the other does not: zero-width marks LibreOffice puts at some anchors,
// and symbol-font characters it writes as text where a w:sym stood.
bool IsInvisible(char32_t code)
{
    // The 0xE000 to 0xF8FF range is the private use area, where such symbol-font characters are
    // placed, so all of it is dropped.
    return (code >= 0x200b && code <= 0x200d) || code == 0x2060 || code == 0xfeff || (code >= 0xe000 && code <= 0xf8ff);
}

// Drops invisible characters and turns each run of spaces, tabs and line ends into one space, with
// none at the start or end: " a \t b " gives "a b". An invisible mark between spaces does not
// split the run, so a space, a zero-width mark and a space still give one space.
std::string CollapseWhiteSpace(const std::string& text)
{
    std::string collapsed;
    bool space = false;
    for (std::size_t i = 0; i < text.size();) {
        const auto [code, length] = DecodeUtf8(text, i);
        const auto bytes = text.substr(i, length);
        i += length;
        if (IsInvisible(code))
            continue;
        if (code == ' ' || code == '\t' || code == '\n' || code == '\r') {
            // A pending space is recorded only after some text, so leading white space vanishes; a
            // space still pending at the end is never written, so trailing white space vanishes
            // too.
            space = !collapsed.empty();
            continue;
        }
        if (space)
            collapsed += ' ';
        space = false;
        // The original bytes are copied, so stray bytes pass through unchanged.
        collapsed += bytes;
    }
    return collapsed;
}

} // namespace

namespace {

// Only the first word of the instruction counts, upper-cased: " page \* MERGEFORMAT" gives PAGE
// and is volatile, while an empty instruction gives an empty word and is not.
bool IsVolatileField(const std::string& instruction)
{
    static const std::set<std::string> volatileFields{"DATE",       "TIME",     "SEQ",  "PRINTDATE", "SAVEDATE",
                                                      "CREATEDATE", "EDITTIME", "PAGE", "NUMPAGES",  "SECTIONPAGES"};
    std::stringstream words(instruction);
    std::string first;
    words >> first;
    for (auto& c : first)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return volatileFields.contains(first);
}

// LibreOffice recomputes dates, times, sequence and page numbers when it loads a document, so the result of
// each such field becomes the one word "[field]" on both sides.
void MaskVolatileFieldResults(pugi::xml_node root, const engine::ooxml::PartNames& names)
{
    struct Field
    {
        int id;
        std::string instruction;
        bool inResult = false;
    };
    // open is the stack of complex fields between their begin and end marks. Each field collects
    // its instruction until its separate mark, and the w:t after that belong to its result.
    std::vector<Field> open;
    std::vector<std::pair<pugi::xml_node, int>> masked; // w:t inside a volatile result, with its field
    // One counter numbers simple and complex fields alike, so every field, nested or not, gets a
    // distinct id.
    int fields = 0;
    engine::passes::WalkTree(root, [&](pugi::xml_node node) {
        if (node.type() != pugi::node_element)
            return false;
        // A simple field has its instruction as an attribute and its result as children, so every
        // w:t below it is masked with its id.
        if (names.isW(node, "fldSimple") && IsVolatileField(names.attrW(node, "instr").value())) {
            const int id = ++fields;
            for (const auto text : node.select_nodes(".//*"))
                if (names.isW(text.node(), "t"))
                    masked.emplace_back(text.node(), id);
            return false;
        }
        if (names.isW(node, "fldChar")) {
            // A separate or end mark with no open begin is ignored, so it never pops an empty
            // stack.
            const std::string type = names.attrW(node, "fldCharType").value();
            if (type == "begin")
                open.push_back({++fields, {}});
            else if (type == "separate" && !open.empty())
                open.back().inResult = true;
            else if (type == "end" && !open.empty())
                open.pop_back();
        } else if (names.isW(node, "instrText") && !open.empty() && !open.back().inResult) {
            open.back().instruction += node.text().get();
        } else if (names.isW(node, "t")) {
            // A w:t inside the result of any open volatile field is masked once, under the first
            // such field counted from the outermost; nested non-volatile fields do not shield it.
            for (const auto& field : open)
                if (field.inResult && IsVolatileField(field.instruction)) {
                    masked.emplace_back(node, field.id);
                    break;
                }
        }
        return true;
    });
    // Texts are rewritten after the walk. The first w:t of each field becomes " [field] " and the
    // following ones with the same id become empty, so a result spread over three w:t reads as one
    // " [field] ". The surrounding spaces keep it apart from neighbouring words until white space
    // is collapsed.
    int previous = 0;
    for (const auto& [text, id] : masked) {
        text.text().set(id == previous ? "" : " [field] ");
        previous = id;
    }
}

// Drops every fallback whose choice repeats its text, so each text box is read once.
void RemoveRepeatedFallbacks(pugi::xml_node root, const engine::ooxml::PartNames& names)
{
    // Fallbacks are collected during the walk and removed after it, so nothing is removed while
    // the walk is still visiting the tree.
    std::vector<pugi::xml_node> repeated;
    engine::passes::WalkTree(root, [&](pugi::xml_node node) {
        if (node.type() != pugi::node_element)
            return false;
        // A fallback is dropped only when some choice beside it has text; a fallback whose choices
        // have none stays and is read.
        if (names.is(node, engine::ooxml::Ns::Mc, "Fallback") && ChoiceHasText(node, names)) {
            repeated.push_back(node);
            return false;
        }
        return true;
    });
    for (const auto node : repeated)
        engine::passes::RemoveTree(node);
}

// LibreOffice turns a page or column break inside a paragraph into a break before a paragraph of its
// own, so such a break ends a line on both sides.
void MarkParagraphSplittingBreaks(pugi::xml_node root, const engine::ooxml::PartNames& names)
{
    // Breaks are gathered first and rewritten after the walk, for the same reason as the fallbacks
    // above.
    std::vector<pugi::xml_node> breaks;
    engine::passes::WalkTree(root, [&](pugi::xml_node node) {
        if (node.type() != pugi::node_element)
            return false;
        if (names.isW(node, "br")) {
            const std::string type = names.attrW(node, "type").value();
            // Only page and column breaks are marked; a plain line break stays a w:br and adds
            // nothing to the text.
            if (type == "page" || type == "column")
                breaks.push_back(node);
        }
        return true;
    });
    for (auto node : breaks) {
        // The break becomes a w:t holding a form feed, stripped of its attributes. ParagraphTexts
        // reads the form feed into the paragraph and Lines splits there, so "one", a page break
        // and "two" give the lines "one" and "two".
        engine::passes::RenameLocal(node, "t");
        while (node.first_attribute())
            node.remove_attribute(node.first_attribute());
        node.text().set("\f");
    }
}

// Collapsed, non-empty lines of these paragraph texts, split where a break was marked.
std::vector<std::string> Lines(const std::vector<std::string>& paragraphs)
{
    // Each piece is collapsed, and pieces that collapse to nothing produce no line, so empty
    // paragraphs and breaks at a paragraph's edge leave no trace.
    std::vector<std::string> lines;
    for (const auto& paragraph : paragraphs) {
        std::stringstream pieces(paragraph);
        for (std::string piece; std::getline(pieces, piece, '\f');)
            if (auto line = CollapseWhiteSpace(piece); !line.empty())
                lines.push_back(std::move(line));
    }
    return lines;
}

} // namespace

namespace {

// What both sides must write alike before the texts are read (see NormalisedText).
void Normalise(pugi::xml_node root, const engine::ooxml::PartNames& names)
{
    // Fallbacks are removed first, so the later passes never visit a repeated branch. Breaks are
    // renamed last, so a break inside a volatile field's result is not overwritten as one of its
    // w:t.
    RemoveRepeatedFallbacks(root, names);
    MaskVolatileFieldResults(root, names);
    MarkParagraphSplittingBreaks(root, names);
}

// The targets of the main part's relationships, as part names, by relationship id and by type ("footnotes").
struct Relationships
{
    // byId keeps the last target for a repeated id. byType keeps the first target of each type,
    // keyed by the text after the type's last slash, so .../footnotes is stored under footnotes.
    std::map<std::string, std::string> byId, byType;
};

Relationships MainRelationships(const std::map<std::string, std::string>& parts, const std::string& mainName)
{
    Relationships relationships;
    // The relationships part sits in _rels beside the main part, so word/document.xml gives
    // word/_rels/document.xml.rels. For a name without a slash, npos + 1 wraps to 0 and the folder
    // is empty, so document.xml gives _rels/document.xml.rels.
    const auto slash = mainName.rfind('/');
    const auto folder = mainName.substr(0, slash + 1);
    const auto rels = parts.find(folder + "_rels/" + mainName.substr(slash + 1) + ".rels");
    if (rels == parts.end())
        return relationships;
    pugi::xml_document document;
    LoadXml(document, rels->second);
    for (const auto relationship : document.first_child().children()) {
        const std::string target = relationship.attribute("Target").value();
        // Relative targets are resolved against the main part's folder and normalised, so
        // ../customXml/item1.xml from word/ becomes customXml/item1.xml; a leading slash marks a
        // target relative to the package root.
        const auto name = target.starts_with("/")
                              ? target.substr(1)
                              : (std::filesystem::path(folder) / target).lexically_normal().generic_string();
        const std::string type = relationship.attribute("Type").value();
        relationships.byId[relationship.attribute("Id").value()] = name;
        relationships.byType.emplace(type.substr(type.rfind('/') + 1), name);
    }
    return relationships;
}

// The lines of a story part with the same normalisation as the body, in document order.
std::vector<std::string> PartLines(const std::map<std::string, std::string>& parts, const std::string& name)
{
    // A part that is missing or does not parse yields no lines, so a broken header contributes
    // nothing to the comparison.
    const auto part = parts.find(name);
    pugi::xml_document document;
    if (part == parts.end() || !LoadXml(document, part->second))
        return {};
    const auto root = engine::passes::ElementRoot(document);
    Normalise(root, engine::ooxml::PartNames(root));
    return Lines(ParagraphTexts(root));
}

// The distinct lines of every header and footer the sections refer to, sorted. LibreOffice renames the
// parts, writes them per page style and may repeat one for another section, so neither names nor order
// nor repetitions are comparable; the text is.
std::vector<std::string> HeaderAndFooterLines(const std::map<std::string, std::string>& parts,
                                              const Relationships& relationships, pugi::xml_node root,
                                              const engine::ooxml::PartNames& names)
{
    // Any attribute whose name ends in :id is taken as the relationship id, so the reference is
    // found whatever prefix its part uses. Ids with no matching relationship are skipped.
    std::set<std::string> partNames;
    engine::passes::WalkTree(root, [&](pugi::xml_node node) {
        if (node.type() != pugi::node_element)
            return false;
        if (names.isW(node, "headerReference") || names.isW(node, "footerReference"))
            for (const auto attribute : node.attributes())
                if (std::string_view(attribute.name()).ends_with(":id"))
                    if (const auto found = relationships.byId.find(attribute.value());
                        found != relationships.byId.end())
                        partNames.insert(found->second);
        return true;
    });
    // A set both removes repeats and sorts, so the result depends only on which distinct lines
    // exist.
    std::set<std::string> lines;
    for (const auto& name : partNames)
        for (auto& line : PartLines(parts, name))
            lines.insert(std::move(line));
    return {lines.begin(), lines.end()};
}

// The ids of the notes of this kind ("footnote") the main story refers to, in the order of the references.
std::vector<std::string> NoteReferences(pugi::xml_node root, const engine::ooxml::PartNames& names,
                                        const std::string& kind)
{
    // The element searched for is the kind plus Reference, such as footnoteReference. Repeated
    // references stay repeated, in document order.
    std::vector<std::string> ids;
    engine::passes::WalkTree(root, [&](pugi::xml_node node) {
        if (node.type() != pugi::node_element)
            return false;
        if (names.isW(node, kind + "Reference"))
            ids.emplace_back(names.attrW(node, "id").value());
        return true;
    });
    return ids;
}

// The lines of the referenced notes, in the order of the references. LibreOffice numbers the notes
// afresh and drops the ones nothing refers to, so notes are matched by their place, not their id.
std::vector<std::string> NoteLines(const std::map<std::string, std::string>& parts, const Relationships& relationships,
                                   const std::vector<std::string>& references, const std::string& kind)
{
    std::vector<std::string> lines;
    // The notes part is found by relationship type, the kind plus s ("footnotes"). With no
    // references the part is not even read, so notes that nothing refers to, separators included,
    // give no lines.
    const auto name = relationships.byType.find(kind + "s");
    if (references.empty() || name == relationships.byType.end())
        return lines;
    const auto part = parts.find(name->second);
    pugi::xml_document document;
    if (part == parts.end() || !LoadXml(document, part->second))
        return lines;
    const auto root = engine::passes::ElementRoot(document);
    const engine::ooxml::PartNames names(root);
    Normalise(root, names);
    // Notes are indexed by id among the part's top-level children. A reference to an id not found
    // there is skipped, and a note referenced twice is written twice.
    std::map<std::string, pugi::xml_node> notes;
    for (const auto note : root.children())
        if (names.isW(note, kind))
            notes[names.attrW(note, "id").value()] = note;
    for (const auto& id : references)
        if (const auto note = notes.find(id); note != notes.end())
            for (auto& line : Lines(ParagraphTexts(note->second)))
                lines.push_back(std::move(line));
    return lines;
}

void AppendSection(std::string& text, const std::string& heading, const std::vector<std::string>& lines)
{
    // A heading is written only for a non-empty list, so a package without text boxes, for
    // instance, has no such heading on either side.
    if (!lines.empty())
        text += "== " + heading + "\n";
    for (const auto& line : lines)
        text += line + '\n';
}

} // namespace

// Returns nothing when the main part is missing or does not parse. Otherwise it returns the body
// lines, then headed blocks for text boxes, footnotes, endnotes, and headers and footers, each
// line ending in a newline.
std::optional<std::string> NormalisedText(const std::filesystem::path& package)
{
    const auto parts = ReadXmlParts(package);
    const auto mainName = MainPartName(parts);
    const auto main = parts.find(mainName);
    pugi::xml_document document;
    if (main == parts.end() || !LoadXml(document, main->second))
        return std::nullopt;
    const auto root = engine::passes::ElementRoot(document);
    const engine::ooxml::PartNames names(root);
    Normalise(root, names);
    // Note references are gathered before the text boxes are cut out below, so references inside a
    // text box still count, in document order.
    const auto footnotes = NoteReferences(root, names, "footnote");
    const auto endnotes = NoteReferences(root, names, "endnote");
    // Text boxes are anchored objects: LibreOffice writes them at other places in the paragraph and in
    // another order, so their paragraphs are compared as a sorted list after the body text.
    std::vector<pugi::xml_node> boxes;
    engine::passes::WalkTree(root, [&](pugi::xml_node node) {
        if (node.type() != pugi::node_element)
            return false;
        if (names.isW(node, "txbxContent")) {
            boxes.push_back(node);
            return false;
        }
        return true;
    });
    std::vector<std::string> boxLines;
    for (const auto box : boxes) {
        for (auto& line : Lines(ParagraphTexts(box)))
            boxLines.push_back(std::move(line));
        // Removing each box after reading it keeps its paragraphs out of the body's lines; the
        // anchoring paragraph keeps only its own text.
        engine::passes::RemoveTree(box);
    }
    // Sorting makes the result independent of the order in which the boxes appear.
    std::sort(boxLines.begin(), boxLines.end());
    std::string text;
    // ParagraphTexts is given the whole document and reduces it to the same root that was
    // normalised above.
    for (const auto& line : Lines(ParagraphTexts(document)))
        text += line + '\n';
    AppendSection(text, "text boxes", boxLines);
    const auto relationships = MainRelationships(parts, mainName);
    AppendSection(text, "footnotes", NoteLines(parts, relationships, footnotes, "footnote"));
    AppendSection(text, "endnotes", NoteLines(parts, relationships, endnotes, "endnote"));
    // Headers and footers are found through the section references still held in the normalised
    // main tree.
    AppendSection(text, "headers and footers", HeaderAndFooterLines(parts, relationships, root, names));
    return text;
}

} // namespace corpus
