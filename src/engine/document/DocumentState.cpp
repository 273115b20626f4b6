// One open document inside the engine: its package, parsed parts and what changed.
#include "engine/document/DocumentState.h"

#include "engine/frames/Frames.h"
#include "engine/ooxml/CommentExtensions.h"
#include "engine/ooxml/ContentTypes.h"
#include "engine/ooxml/Namespaces.h"
#include "engine/ooxml/RevisionCatalogue.h"
#include "engine/ooxml/Sections.h"
#include "engine/ooxml/XmlPart.h"
#include "engine/package/AtomicFile.h"
#include "engine/package/FormatDetection.h"
#include "engine/package/PackageLimits.h"
#include "engine/package/PackageWriter.h"
#include "engine/passes/RevisionPasses.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <unordered_set>

namespace engine {

namespace {

using package::Quoted;

// The content types part is parsed first because the main part's content type is checked against
// it. The constructor then drops its tree once that check is done, so a later packagePart call for
// this name parses it again.
constexpr const char* kContentTypesPart = "[Content_Types].xml";

// A released part is read back from its own serialisation, which holds no DOCTYPE and is UTF-8.
constexpr unsigned kOwnTextParseFlags =
    pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_declaration | pugi::parse_pi | pugi::parse_comments;

// Caps how many header and footer trees that may hold tracked changes survive an opening without a
// reader. Once headersKept reaches this count, each further header or footer is read with
// keepNextRead and its tree is dropped after parsing.
constexpr std::size_t kHeadersKeptFromOpening = 256;

// Gathers pugixml's serialised output into one string. releaseHeadersAndFooters uses it to turn a
// changed header or footer tree back into text.
struct StringWriter : pugi::xml_writer
{
    std::string bytes;
    void write(const void* data, std::size_t size) override { bytes.append(static_cast<const char*>(data), size); }
};

// Only element children are counted, so whitespace, comment and processing-instruction nodes never
// change the result. A null node has no first child and gives 0. The revision passes compare these
// counts before and after orphan removal to tell whether a notes or comments part lost entries.
std::size_t childElementCount(pugi::xml_node node)
{
    std::size_t count = 0;
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
        count += child.type() == pugi::node_element ? 1 : 0;
    return count;
}

} // namespace

// The checks run in a fixed order: the package must be a zip, then it needs content types, then
// package relationships naming a main part of a Word content type, and finally the main part's
// relationships and every story it lists must be present. Each failure throws an Error that names
// the file. Only after all that are the trees parsed and the section references checked.
DocumentState::DocumentState(const std::string& path, PartReader* reader) : m_path(path), m_reader(reader)
{
    const std::string file = Quoted(path);
    package::RequireZipPackage(path);
    m_package = std::make_unique<package::PackageReader>(path);

    // Exact-name lookup: if this entry is missing, the package is rejected before anything else is
    // parsed.
    if (!m_package->find(kContentTypesPart))
        throw Error(file + " is not a Word document package: it has no [Content_Types].xml.");
    loadPackagePart(kContentTypesPart);
    const std::string packageRelationships = ooxml::RelationshipsPartOf("");
    if (!m_package->find(packageRelationships))
        throw Error(file + " is not a Word document package: it has no package relationships (/_rels/.rels).");
    loadPackagePart(packageRelationships);
    // The base is empty because package relationship targets resolve from the package root.
    m_packageRelationships =
        ooxml::ReadRelationships(root(packageRelationships), "", file + ", part /" + packageRelationships);
    // External relationships are skipped. The core properties relationship is matched by its type
    // suffix, and extended properties under either type spelling. entryFor gives "" for a target
    // the zip lacks, so an absent part leaves the member empty. When several relationships match,
    // the last one wins.
    for (const auto& relationship : m_packageRelationships) {
        if (relationship.external)
            continue;
        if (relationship.type.ends_with("/metadata/core-properties"))
            m_coreProperties = entryFor(relationship.target);
        else if (ooxml::IsType(relationship, "extended-properties") ||
                 ooxml::IsType(relationship, "extendedProperties"))
            m_appProperties = entryFor(relationship.target);
    }
    const ooxml::Relationship* main = ooxml::FindByType(m_packageRelationships, ooxml::kOfficeDocument);
    if (main == nullptr)
        throw Error(file + " is not a Word document package: its relationships name no main document part.");
    // entryFor maps the relationship target to the zip entry's own spelling, or to "" when no
    // entry matches even case-insensitively.
    const std::string mainPart = entryFor(main->target);
    if (mainPart.empty())
        throw Error(file + " is damaged: its main document part /" + main->target + " is missing.");
    // This still reads the content types tree, which is why that tree is erased only on the lines
    // that follow.
    const std::string contentType = ooxml::ContentTypeOf(root(kContentTypesPart), mainPart);
    if (!ooxml::IsWordMainContentType(contentType))
        throw Error(file + " is not a Word document: its main part has the content type \"" + contentType + "\".");
    // The package's own parts are read once and never changed: their trees, as large as the main part's in
    // a mail merge, make room for the stories'.
    m_parts.erase(kContentTypesPart);
    // The relationships were already copied into m_packageRelationships, so the tree is no longer
    // needed.
    m_parts.erase(packageRelationships);

    const std::string mainRelationshipsPart = ooxml::RelationshipsPartOf(mainPart);
    // A main part without its own relationships part leaves m_mainRelationships empty, and then
    // every story list and header lookup finds nothing.
    if (m_package->find(mainRelationshipsPart)) {
        loadPackagePart(mainRelationshipsPart);
        m_mainRelationships =
            ooxml::ReadRelationships(root(mainRelationshipsPart), mainPart, file + ", part /" + mainRelationshipsPart);
        m_parts.erase(mainRelationshipsPart);
    }
    // Targets are rewritten to the zip's own spelling. Later set lookups such as
    // m_headersAndFooters, removeParts' gone set and headerFooterPart therefore compare like with
    // like. A target with no entry keeps its text as written.
    for (auto& relationship : m_mainRelationships) {
        if (relationship.external)
            continue;
        const std::string entry = entryFor(relationship.target);
        if (!entry.empty())
            relationship.target = entry;
    }
    // Gives packageRelationships() callers the same entry spelling; missing targets are left as
    // they were.
    for (auto& relationship : m_packageRelationships)
        if (!relationship.external)
            if (std::string entry = entryFor(relationship.target); !entry.empty())
                relationship.target = std::move(entry);
    // Sections name their headers and footers by id, thousands of times in a long document.
    m_relationshipsById.reserve(m_mainRelationships.size());
    // The map stores pointers into m_mainRelationships. Anything that reshapes that vector must
    // rebuild the map, as removeParts does.
    for (const auto& relationship : m_mainRelationships)
        m_relationshipsById.emplace(relationship.id, &relationship);
    m_stories = ooxml::ListStories(mainPart, m_mainRelationships);
    m_headersAndFooters.insert(m_stories.headersAndFooters.begin(), m_stories.headersAndFooters.end());
    std::size_t headersKept = 0;
    // all() lists the main part first and the headers and footers right after it. The index test
    // below relies on that order.
    const std::vector<std::string> parts = m_stories.all();
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        // Every story target must resolve to an entry, so no part found later can be missing from
        // the package.
        if (entryFor(part).empty())
            throw Error(file + " is damaged: its relationships point to the part /" + part + ", which is missing.");
        // Every part is parsed here, so broken XML is refused before anything is done. The trees of the
        // first headers and footers with tracked changes are kept, so an ordinary document parses each once;
        // of the others the unpacked text is kept, for the run that parses them again.
        // The stories list the headers and footers right after the main part.
        const bool listedAsHeaderOrFooter = i >= 1 && i <= m_stories.headersAndFooters.size();
        // The main part is never treated as a header or footer, even if a relationship lists it as
        // one. For example, with the main part at index 0 and three headers, indices 1 to 3 count
        // as listed.
        const bool headerOrFooter =
            (listedAsHeaderOrFooter || m_headersAndFooters.count(part) != 0) && part != mainPart;
        // Applies only without a reader. The first kHeadersKeptFromOpening headers with possible
        // revisions keep their trees; from then on each further header or footer is read so that
        // the package keeps its unpacked text for the later reparse.
        if (headerOrFooter && headersKept >= kHeadersKeptFromOpening && m_reader == nullptr)
            m_package->keepNextRead(part);
        // Without a reader no text is handed on. With one, headers and footers, other stories, and
        // non-story parts each get their own Reading.
        load(part, m_reader == nullptr ? Reading::None
                   : headerOrFooter    ? Reading::HeaderOrFooter
                   : isStory(part)     ? Reading::Story
                                       : Reading::None);
        // In a reading-only opening, a tree exists here only when the reader's text callback
        // declined the part. The header's tree goes to the reader and is then dropped, and the
        // keep-count below is skipped.
        if (m_reader != nullptr && listedAsHeaderOrFooter) {
            if (const auto tree = m_parts.find(part); tree != m_parts.end()) {
                m_reader->readHeaderOrFooter(tree->second->document_element(), m_boundOnRoot.count(part) != 0
                                                                                   ? ooxml::Declarations::OnRootOnly
                                                                                   : ooxml::Declarations::Anywhere);
                if (headerOrFooter)
                    m_parts.erase(tree);
            }
            continue;
        }
        if (!headerOrFooter)
            continue;
        // A header shown to hold no tracked change is dropped entirely and its unpacked text
        // forgotten, so root() reparses it from the zip. A header that may hold changes keeps its
        // tree only while the count stays within the limit.
        if (m_withoutRevisions.count(part) != 0) {
            m_parts.erase(part);
            m_package->forget(part);
        } else if (++headersKept > kHeadersKeptFromOpening) {
            m_parts.erase(part);
        }
    }

    // A main part read from its text alone has a body: its sections were found in it.
    if (m_parts.count(mainPart) != 0) {
        const pugi::xml_node document = root(mainPart);
        m_names = namesOf(mainPart);
        m_namesRead = true;
        if (!m_names.child(document, ooxml::Ns::W, "body"))
            throw Error(file + " is damaged: its main part /" + mainPart + " has no document body.");
    }
    // An opening for reading alone takes the sections from the text where it tells them: finding them in the
    // tree walks every paragraph of the body.
    if (const ooxml::SectionSummary* read = m_reader != nullptr ? m_reader->sectionsIn(mainPart) : nullptr)
        m_sectionsRead = *read;
    // Each header or footer id a section names must resolve to an internal header or footer
    // relationship of the main part. Otherwise headerFooterPart and the revision passes would
    // follow a dangling reference.
    for (const auto& id : m_sectionsRead ? m_sectionsRead->referenceIds : ooxml::AllReferenceIds(sections(), names())) {
        const ooxml::Relationship* target = mainRelationship(id);
        if (target == nullptr || target->external ||
            !(ooxml::IsType(*target, ooxml::kHeader) || ooxml::IsType(*target, ooxml::kFooter)))
            throw Error(file + " is damaged: a section refers to the header or footer \"" + id +
                        "\", which its relationships do not name.");
    }
}

DocumentState::~DocumentState() = default;

// m_changed and m_removed survive, but every public entry point calls require() first, so nothing
// can act on them after this.
void DocumentState::close()
{
    m_handles.clear();
    m_parts.clear();
    m_released.clear();
    m_package.reset();
}

void DocumentState::require() const
{
    if (!m_package)
        throw Error("The document " + Quoted(m_path) + " was closed when its application quit.");
}

// An exact match is returned as is. Otherwise the case-insensitive lookup supplies the stored
// spelling, and "" means the package has no such part.
std::string DocumentState::entryFor(const std::string& part) const
{
    if (m_package->find(part))
        return part;
    // Part names are case-insensitive; zip entry names are not.
    const auto index = m_package->findPart(part);
    return index ? m_package->entries()[*index] : std::string();
}

const ooxml::Relationship* DocumentState::mainRelationship(const std::string& id) const
{
    const auto found = m_relationshipsById.find(id);
    return found == m_relationshipsById.end() ? nullptr : found->second;
}

// Unlike load, this overwrites any tree already held under the name and never hands text to a
// reader.
void DocumentState::loadPackagePart(const std::string& part)
{
    // The package's own parts are read once, for their lists, and hold neither revisions nor stories'
    // names: their text, as large as the main part's in a mail merge, is not looked at first.
    m_parts[part] = ooxml::ParsePart(*m_package, part, package::kMaxXmlPartSize);
}

// Loading is idempotent: a part already in m_parts is left untouched, including any edits made to
// its tree.
void DocumentState::load(const std::string& part, Reading reading)
{
    if (m_parts.count(part) != 0)
        return;
    ooxml::PartText text;
    if (reading != Reading::None)
        text.read = [&](std::string_view utf8) {
            // The reader is told whether this is the main part and whether it is a header or
            // footer, so it can route the text.
            const bool main = part == m_stories.main;
            // Even when the reader says it was told everything, the comments part is still parsed,
            // because the comments are counted in its tree.
            const bool told = m_reader->readText(part, {utf8, reading == Reading::HeaderOrFooter, main});
            // The comments are counted in their tree.
            return told && part != m_stories.comments;
        };
    // A null tree means the reader took the text and no parse happened. No revision or binding
    // flags are recorded then, so the part counts as possibly holding revisions until it is
    // parsed.
    ooxml::PartTree tree = ooxml::ParsePart(*m_package, part, package::kMaxXmlPartSize, &text);
    // A story read from its text alone is parsed when its tree is first asked for, and what its text tells
    // noted then.
    if (!tree)
        return;
    // The parse reports whether the raw text could hold tracked changes. Parts that cannot are
    // skipped by the passes until markChanged clears the flag.
    if (!text.mayHoldRevisions)
        m_withoutRevisions.insert(part);
    if (!text.mayRebindBelowRoot)
        m_boundOnRoot.insert(part);
    m_parts[part] = std::move(tree);
}

// Stories are the six fixed parts held in m_stories plus every header and footer part listed at
// opening.
bool DocumentState::isStory(const std::string& part) const
{
    for (const std::string* story : {&m_stories.main, &m_stories.footnotes, &m_stories.endnotes, &m_stories.comments,
                                     &m_stories.styles, &m_stories.numbering})
        if (part == *story)
            return true;
    return m_headersAndFooters.count(part) != 0;
}

// The tree is handed to the caller and never stored. The lookup uses the exact entry name, with no
// case-insensitive fallback.
ooxml::PartTree DocumentState::parseUnkept(const std::string& part) const
{
    require();
    if (!m_package->find(part))
        return nullptr;
    return ooxml::ParsePart(*m_package, part, package::kMaxXmlPartSize);
}

// Only std::bad_alloc is translated. The declared size reported is 0 when the part name is not an
// exact entry.
template <class Work> auto DocumentState::outOfMemoryAsError(const std::string& part, Work work)
{
    try {
        return work();
    } catch (const std::bad_alloc&) {
        const auto index = m_package->find(part);
        throw Error(
            ooxml::TooLargeForMemory(Quoted(m_path) + ", part /" + part, index ? m_package->declaredSize(*index) : 0));
    }
}

void DocumentState::requireNamespaceWellFormed(const std::string& part, pugi::xml_node root) const
{
    // A rewritten part that a namespace-aware reader could not load is never saved.
    if (const std::string fault = ooxml::NamespaceFault(root); !fault.empty())
        throw Error(Quoted(m_path) + " cannot be saved: its part /" + part +
                    " would not be namespace-well-formed XML (" + fault + ").");
}

// A part can be brought in three ways. A reading-only opening may parse a story it skipped. A
// header or footer may be reparsed from its released text or from the package. Anything else must
// already be loaded.
pugi::xml_node DocumentState::root(const std::string& part)
{
    require();
    auto found = m_parts.find(part);
    // load's default Reading hands nothing to the reader, so this parse builds the full tree.
    if (found == m_parts.end() && m_reader != nullptr && isStory(part)) {
        load(part);
        found = m_parts.find(part);
    }
    // Headers and footers come back into memory on demand, and m_held records each one so
    // releaseHeadersAndFooters can drop it again.
    if (found == m_parts.end() && m_headersAndFooters.count(part) != 0) {
        const auto text = m_released.find(part);
        if (text == m_released.end()) {
            load(part);
        } else {
            // The released text is the engine's own serialisation, so the trimmed parse flags
            // suffice. The text entry is erased once the tree replaces it; the part stays in
            // m_changed, so stage will serialise the tree.
            ooxml::PartTree document(new pugi::xml_document);
            if (!document->load_buffer(text->second.data(), text->second.size(), kOwnTextParseFlags))
                throw Error(Quoted(m_path) + ": the part /" + part + " cannot be read back.");
            m_parts[part] = std::move(document);
            m_released.erase(text);
        }
        m_held.push_back(part);
        found = m_parts.find(part);
    }
    if (found == m_parts.end())
        throw Error(Quoted(m_path) + ": the part /" + part + " is not loaded.");
    return found->second->document_element();
}

const ooxml::StoryList& DocumentState::stories()
{
    require();
    return m_stories;
}

// The flags describe the text as first read, so they no longer hold once the tree has been edited.
void DocumentState::markChanged(const std::string& part)
{
    m_changed.insert(part);
    m_withoutRevisions.erase(part);
    m_boundOnRoot.erase(part);
}

ooxml::PartNames DocumentState::namesOf(const std::string& part)
{
    const pugi::xml_node partRoot = root(part);
    return ooxml::PartNames(partRoot, m_boundOnRoot.count(part) != 0 ? ooxml::Declarations::OnRootOnly
                                                                     : ooxml::Declarations::Anywhere);
}

// A released part already went through the passes whole, so it also counts as free of tracked
// changes.
bool DocumentState::mayHoldRevisions(const std::string& part) const
{
    return m_withoutRevisions.count(part) == 0 && m_released.count(part) == 0;
}

// Callers may use any spelling of the part name; entryFor resolves it. Headers and footers go
// through root() so they join m_held; any other part is parsed once and then kept.
pugi::xml_node DocumentState::packagePart(const std::string& part)
{
    require();
    const std::string entry = entryFor(part);
    // A removed part answers as absent even though the reader still holds its entry.
    if (entry.empty() || m_removed.count(entry) != 0)
        return {};
    if (m_headersAndFooters.count(entry) != 0)
        return root(entry);
    load(entry);
    return m_parts.at(entry)->document_element();
}

// For example, given {"word/custom.xml"}, the part and its own relationships part, if present,
// become removed. The main part's relationships to them and their content type overrides are
// dropped, and both of those parts are marked changed.
bool DocumentState::removeParts(const std::set<std::string>& parts)
{
    require();
    std::set<std::string> gone;
    for (const auto& part : parts) {
        const std::string entry = part.empty() ? std::string() : entryFor(part);
        // Empty or missing names, headers, footers and the main part are never removed.
        if (entry.empty() || m_headersAndFooters.count(entry) != 0 || entry == m_stories.main)
            continue;
        gone.insert(entry);
        if (const std::string own = ooxml::RelationshipsPartOf(entry); m_package->find(own))
            gone.insert(own);
    }
    // Parts removed by an earlier call are left out, so repeating a request returns false.
    std::erase_if(gone, [&](const std::string& entry) { return m_removed.count(entry) != 0; });
    if (gone.empty())
        return false;
    for (const auto& entry : gone) {
        m_removed.insert(entry);
        m_parts.erase(entry);
        m_changed.erase(entry);
    }
    const std::string mainRelationshipsPart = ooxml::RelationshipsPartOf(m_stories.main);
    // packagePart returns null when the main part has no relationships part, and then nothing is
    // edited there.
    if (const pugi::xml_node rels = packagePart(mainRelationshipsPart);
        rels && ooxml::RemoveRelationshipsTo(rels, m_stories.main, gone))
        markChanged(mainRelationshipsPart);
    if (ooxml::RemoveOverrides(packagePart(kContentTypesPart), gone))
        markChanged(kContentTypesPart);
    // Only internal relationships are matched, by their resolved targets. erase_if moves elements,
    // so the pointers in m_relationshipsById must be rebuilt next.
    std::erase_if(m_mainRelationships, [&](const ooxml::Relationship& relationship) {
        return !relationship.external && gone.count(relationship.target) != 0;
    });
    m_relationshipsById.clear();
    for (const auto& relationship : m_mainRelationships)
        m_relationshipsById.emplace(relationship.id, &relationship);
    // Clearing the names makes the later code treat these stories as absent: rootOf yields null
    // nodes and documentRevisionParts skips them.
    for (std::string* listed : {&m_stories.footnotes, &m_stories.endnotes, &m_stories.comments, &m_stories.styles,
                                &m_stories.numbering, &m_stories.settings, &m_stories.commentsExtended,
                                &m_stories.commentsIds, &m_stories.commentsExtensible, &m_stories.people})
        if (gone.count(*listed) != 0)
            listed->clear();
    return true;
}

const ooxml::PartNames& DocumentState::names()
{
    require();
    // On first use the main part's names are read with the binding scope recorded at opening.
    if (!m_namesRead) {
        m_names = namesOf(m_stories.main);
        m_namesRead = true;
        m_namesGeneration = m_generation;
    }
    // Revisions keep every binding, but reshape the tree the answers for scoped prefixes belong to.
    if (m_namesGeneration != m_generation) {
        // A generation change means revision passes reshaped the main tree. Names without scoped
        // answers stay valid, and the rest are read again from the new tree.
        if (m_names.scoped())
            m_names = ooxml::PartNames(root(m_stories.main));
        m_namesGeneration = m_generation;
    }
    return m_names;
}

const std::vector<pugi::xml_node>& DocumentState::sections()
{
    require();
    // m_sectionsGeneration starts at the largest size_t, so the first call always computes, even
    // at generation 0.
    if (m_sectionsGeneration != m_generation) {
        m_sections = ooxml::SectionProperties(root(m_stories.main), names());
        m_sectionsGeneration = m_generation;
    }
    return m_sections;
}

std::size_t DocumentState::sectionCount()
{
    // The reader's summary describes the text as opened, so it is trusted only while no revision
    // pass has reshaped the main part.
    return m_sectionsRead && m_generation == 0 ? m_sectionsRead->count : sections().size();
}

const std::vector<pugi::xml_node>& DocumentState::frames()
{
    require();
    if (m_framesGeneration != m_generation) {
        m_frames = frames::FindFrames(root(m_stories.main), names());
        m_framesGeneration = m_generation;
    }
    // Once set, this stays true for the life of the document, and applyRevisionsHeld then strips
    // any frame a rejected change restores.
    if (m_frames.empty())
        m_framesSeenGone = true;
    return m_frames;
}

void DocumentState::removeRestoredFrames()
{
    // A rejected property change may bring back a frame its old properties held; once the main text was
    // seen without frames, it stays without them, as the frame removal loop would leave it.
    for (const pugi::xml_node paragraph : frames::FindFrames(root(m_stories.main), names())) {
        // A framed paragraph inside a table has its table unwrapped; any other has its frame
        // properties removed.
        if (const pugi::xml_node table = frames::EnclosingTable(paragraph, names()))
            frames::UnwrapTable(table, names());
        else
            frames::RemoveFrame(paragraph, names());
    }
}

void DocumentState::framesRemoved(const std::vector<pugi::xml_node>& paragraphs)
{
    // Removing a frame never joins or splits another, so the rest of the list stays right.
    std::erase_if(m_frames, [&](pugi::xml_node frame) {
        // The generation is not bumped here, so handles given out and the section cache stay
        // valid.
        return std::find(paragraphs.begin(), paragraphs.end(), frame) != paragraphs.end();
    });
    markChanged(m_stories.main);
}

std::string DocumentState::headerFooterPart(std::size_t section, bool footer, int kind)
{
    // Which header each section shows is asked only by those who edit them, so it is worked out on first need.
    if (m_headerFooterIdsGeneration != m_generation) {
        m_headerFooterIds = ooxml::InheritedReferenceIds(sections(), names());
        m_headerFooterIdsGeneration = m_generation;
    }
    // at() throws std::out_of_range when the section index is past the last section.
    const auto& ids = m_headerFooterIds.at(section);
    // Kinds 1 to 3 map to indices 0 to 2; for example, footer kind 2 of section 0 reads
    // ids.footers[1]. Any other kind throws std::out_of_range.
    const std::string& id = (footer ? ids.footers : ids.headers).at(static_cast<std::size_t>(kind - 1));
    // An empty id, an unknown id, or a target that is not a known header or footer part each give
    // "".
    const ooxml::Relationship* relationship = id.empty() ? nullptr : mainRelationship(id);
    if (relationship == nullptr || m_headersAndFooters.count(relationship->target) == 0)
        return {};
    return relationship->target;
}

std::vector<std::string> DocumentState::documentRevisionParts()
{
    require();
    std::vector<std::string> parts{m_stories.main};
    for (const auto& part :
         {m_stories.footnotes, m_stories.endnotes, m_stories.comments, m_stories.styles, m_stories.numbering})
        if (!part.empty())
            parts.push_back(part);
    // Header and footer parts no section refers to are cleaned here, so no tracked change survives anywhere.
    const auto ids = ooxml::AllReferenceIds(sections(), names());
    // Headers and footers that some section references are left out. Only unreferenced ones are
    // appended, and the listed set keeps any part from appearing twice.
    const std::unordered_set<std::string> referenced(ids.begin(), ids.end());
    std::unordered_set<std::string> listed(parts.begin(), parts.end());
    // The order is the main part, then the non-empty note, comment, style and numbering stories,
    // then unreferenced headers and footers in relationship order.
    for (const auto& relationship : m_mainRelationships) {
        const bool isHeaderOrFooter =
            ooxml::IsType(relationship, ooxml::kHeader) || ooxml::IsType(relationship, ooxml::kFooter);
        if (!relationship.external && isHeaderOrFooter && referenced.count(relationship.id) == 0 &&
            listed.insert(relationship.target).second)
            parts.push_back(relationship.target);
    }
    return parts;
}

void DocumentState::applyRevisions(const std::vector<std::string>& parts, bool accept)
{
    applyRevisionsHeld(parts, accept);
    releaseHeadersAndFooters();
}

// Each held part falls into one of three cases. An unchanged one is simply dropped, to be reparsed
// from the package. A changed one is serialised into m_released. One that is not
// namespace-well-formed keeps its tree.
void DocumentState::releaseHeadersAndFooters()
{
    for (const auto& part : m_held) {
        const auto found = m_parts.find(part);
        if (found == m_parts.end())
            continue;
        if (m_changed.count(part) != 0) {
            // A tree that could not be saved is kept, for the save to refuse it.
            if (!ooxml::NamespaceFault(found->second->document_element()).empty())
                continue;
            StringWriter text;
            outOfMemoryAsError(part, [&] { ooxml::SerializePart(*found->second, text); });
            m_released[part] = std::move(text.bytes);
        }
        // Every held name is forgotten below, including the kept trees, which stay in m_parts
        // without being held.
        m_parts.erase(found);
    }
    m_held.clear();
}

// The order matters. Comment paragraph ids and note references are captured before any pass runs,
// the passes run part by part, and then orphaned notes and comments, and comment extensions whose
// paragraphs vanished, are removed against those snapshots.
void DocumentState::applyRevisionsHeld(const std::vector<std::string>& parts, bool accept)
{
    require();
    const auto action = accept ? passes::Action::Accept : passes::Action::Reject;
    // Tidying notes and comments happens only when the main part is among the parts.
    const bool coversMain = std::find(parts.begin(), parts.end(), m_stories.main) != parts.end();
    auto rootOf = [&](const std::string& part) { return part.empty() ? pugi::xml_node() : root(part); };
    // The snapshot comes from the comments tree before the passes, so paragraphs removed by them
    // can be found afterwards.
    const auto commentParagraphsBefore =
        ooxml::CommentParagraphIds(coversMain ? rootOf(m_stories.comments) : pugi::xml_node());
    passes::NoteParts noteRoots;
    passes::NoteReferences referencesBefore;
    // When every listed part is known free of tracked changes, no pass can change anything, so the
    // references need not be collected.
    const bool anyMayChange = std::any_of(parts.begin(), parts.end(),
                                          [&](const std::string& part) { return m_withoutRevisions.count(part) == 0; });
    // Without notes or comments no story needs reading for references to them.
    const bool hasNotes = !m_stories.footnotes.empty() || !m_stories.endnotes.empty() || !m_stories.comments.empty();
    // Reference roots are gathered only here. If the passes change nothing, the early return below
    // means they go unused.
    if (coversMain && anyMayChange && hasNotes) {
        for (const auto& part : m_stories.referenceStories())
            noteRoots.storyRoots.push_back(root(part));
        noteRoots.footnotes = rootOf(m_stories.footnotes);
        noteRoots.endnotes = rootOf(m_stories.endnotes);
        noteRoots.comments = rootOf(m_stories.comments);
        referencesBefore = passes::CollectNoteReferences(noteRoots);
    }
    bool changed = false;
    // ApplyRevisions returns false when the part was unchanged, and then the part is neither
    // marked nor counted.
    for (const auto& part : parts) {
        // A released part went through the passes whole, so it holds no tracked change any more.
        if (m_withoutRevisions.count(part) != 0 || m_released.count(part) != 0 ||
            !outOfMemoryAsError(part, [&] { return passes::ApplyRevisions(root(part), action); }))
            continue;
        // Sections and frames live in the main text only; a header or footer leaves them as they were.
        if (part == m_stories.main) {
            // Bumping the generation invalidates remembered handles and the section, frame, name
            // and header-id caches.
            ++m_generation;
            if (m_framesSeenGone)
                removeRestoredFrames();
        }
        markChanged(part);
        changed = true;
    }
    // Orphan removal needs the references collected before the passes, which exist only under the
    // same conditions checked here.
    if (!changed || !coversMain || !hasNotes)
        return;

    // Absent note parts are empty names; rootOf gives null nodes and their counts are 0.
    const std::vector<std::string> noteParts{m_stories.footnotes, m_stories.endnotes, m_stories.comments};
    std::vector<std::size_t> before;
    for (const auto& part : noteParts)
        before.push_back(childElementCount(rootOf(part)));
    // A note or comment whose reference existed before the passes but was removed by them is
    // dropped from its part.
    passes::RemoveOrphanedNotesAndComments(noteRoots, referencesBefore);
    for (std::size_t i = 0; i < noteParts.size(); ++i)
        if (!noteParts[i].empty() && childElementCount(rootOf(noteParts[i])) != before[i])
            markChanged(noteParts[i]);

    // vanished holds the comment paragraph ids present before the passes and missing after them.
    std::set<std::string> vanished;
    const auto commentParagraphsAfter = ooxml::CommentParagraphIds(rootOf(m_stories.comments));
    std::set_difference(commentParagraphsBefore.begin(), commentParagraphsBefore.end(), commentParagraphsAfter.begin(),
                        commentParagraphsAfter.end(), std::inserter(vanished, vanished.begin()));
    // Each of the three extension parts may be absent, in which case a null root is passed. The
    // result says which ones were edited.
    const auto extensions = ooxml::DropCommentExtensions(
        {rootOf(m_stories.commentsExtended), rootOf(m_stories.commentsIds), rootOf(m_stories.commentsExtensible)},
        vanished);
    if (extensions.extended)
        markChanged(m_stories.commentsExtended);
    if (extensions.ids)
        markChanged(m_stories.commentsIds);
    if (extensions.extensible)
        markChanged(m_stories.commentsExtensible);
}

// A handle is the index of the node in m_handles, stamped with the current generation.
std::size_t DocumentState::remember(pugi::xml_node node)
{
    m_handles.emplace_back(node, m_generation);
    return m_handles.size() - 1;
}

pugi::xml_node DocumentState::recall(std::size_t handle, const char* what)
{
    require();
    // For example, a node remembered at generation 0 has handle 0. Once a pass changes the main
    // part, the generation becomes 1 and recall(0) throws.
    if (handle >= m_handles.size() || m_handles[handle].second != m_generation)
        throw Error(std::string("The ") + what + " no longer exists in " + Quoted(m_path) +
                    ": the document changed since it was looked up.");
    return m_handles[handle].first;
}

package::StagedFile DocumentState::stage(const std::string& target)
{
    // Every changed part with a live tree is checked before anything is written, so a faulty tree
    // stops the save before a temporary file exists.
    require();
    // A released part was checked when it was released.
    for (const auto& part : m_changed)
        if (m_released.count(part) == 0)
            requireNamespaceWellFormed(part, root(part));
    // StageReplacement runs the callback with the temporary file's path, and the callback writes
    // the whole package there.
    return package::StageReplacement(target, m_path, [&](const std::string& temp) {
        const std::string folder = std::filesystem::path(temp).parent_path().string();
        package::ReplacedParts replaced;
        // Each changed part is spooled into the temporary file's folder, then handed to
        // WritePackage, which takes every other entry from the package and leaves out the removed
        // ones.
        for (const auto& part : m_changed) {
            auto spooled = std::make_unique<package::SpooledPart>(folder, target);
            // A released part's text stays with the document, which can be saved again.
            if (const auto text = m_released.find(part); text != m_released.end())
                spooled->borrow(text->second);
            else
                outOfMemoryAsError(part, [&] { ooxml::SerializePart(*m_parts.at(part), *spooled); });
            // finish completes the spooled copy before it is handed to WritePackage.
            spooled->finish();
            replaced.emplace(part, std::move(spooled));
        }
        package::WritePackage(*m_package, replaced, temp, target, m_removed);
    });
}

} // namespace engine
