// One open document inside the engine: its package, parsed parts and what changed.
#pragma once

#include "engine/Basics.h"
#include "engine/ooxml/Relationships.h"
#include "engine/ooxml/RevisionCatalogue.h"
#include "engine/ooxml/Sections.h"
#include "engine/ooxml/StoryList.h"
#include "engine/ooxml/XmlPart.h"
#include "engine/package/AtomicFile.h"
#include "engine/package/PackageReader.h"

#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace engine {

// A story part's unparsed text as an opening for reading alone hands it on, before its tree is built over it.
struct StoryText
{
    std::string_view utf8;
    bool headerOrFooter = false;
    bool main = false;
};

// What an opening for reading alone does with the story parts it loads.
class PartReader
{
public:
    virtual ~PartReader() = default;
    // A story part's text (text in UTF-16 or UTF-32 is not handed on). True when it told the reader all it
    // needs of the part and is plain well-formed XML (IsPlainWellFormedXml): then the opening does not parse it.
    virtual bool readText(const std::string& part, const StoryText& text) = 0;
    // The tree of a header or footer whose text did not tell (the opening does not keep it), and where its
    // names are declared.
    virtual void readHeaderOrFooter(pugi::xml_node root, ooxml::Declarations declarations) = 0;
    // The sections of the main part as its text tells them, or nullptr.
    virtual const ooxml::SectionSummary* sectionsIn(const std::string& part) const = 0;
};

class DocumentState
{
public:
    // Opens and checks the package at path; throws engine::Error describing what is wrong. An opening for
    // reading alone hands the text of each story it loads to reader, and the tree of each header and footer
    // whose text did not tell, in the order the stories list them, keeping none of them; a story whose text
    // told is parsed when its tree is first asked for.
    explicit DocumentState(const std::string& path, PartReader* reader = nullptr);
    ~DocumentState();

    // Releases the package; every later call throws.
    void close();
    // Throws when the document was closed.
    void require() const;

    const std::string& path() const { return m_path; }
    // The root element of a loaded part.
    pugi::xml_node root(const std::string& part);
    // The namespaces of the main part's names.
    const ooxml::PartNames& names();
    // The namespaces of a part's names, read only from its root where its text shows no other declarations.
    ooxml::PartNames namesOf(const std::string& part);
    const ooxml::StoryList& stories();
    void markChanged(const std::string& part);
    // False for a part known to hold no tracked change: none was in its text, or the passes went through it.
    bool mayHoldRevisions(const std::string& part) const;

    // The root of any XML part of the package, read when first asked for; a null node when it is absent.
    pugi::xml_node packagePart(const std::string& part);
    // The document properties the package relationships name; "" when absent.
    const std::string& corePropertiesPart() const { return m_coreProperties; }
    const std::string& appPropertiesPart() const { return m_appProperties; }
    // Leaves parts out of the saved package, with their own relationships, the main part's relationships
    // to them and their content types. Stories and parts kept beside the comments are listed no more.
    // False when none of them was there.
    bool removeParts(const std::set<std::string>& parts);

    // Section properties in body order (a null node for a body without any).
    const std::vector<pugi::xml_node>& sections();
    // How many sections() there are; an opening for reading alone takes it from the text where it can.
    std::size_t sectionCount();
    // The first paragraph of every frame of the main text, in document order.
    const std::vector<pugi::xml_node>& frames();
    // Tells the frame list that these paragraphs no longer carry frame properties.
    void framesRemoved(const std::vector<pugi::xml_node>& paragraphs);
    // The part of header/footer kind (1-3) of section index (from 0), "" when none.
    std::string headerFooterPart(std::size_t section, bool footer, int kind);
    // Parts the document-level revisions call covers.
    std::vector<std::string> documentRevisionParts();
    // Accepts or rejects every revision in parts; tidies notes and comments when the main text is among them.
    void applyRevisions(const std::vector<std::string>& parts, bool accept);

    // Handles for nodes given out to the object model; they lapse when revisions reshape the tree.
    std::size_t remember(pugi::xml_node node);
    pugi::xml_node recall(std::size_t handle, const char* what);

    // Drops the trees of the headers and footers root() brought in, keeping the text of changed ones.
    void releaseHeadersAndFooters();

    // The package's relationships, targets resolved to entries where they exist.
    const std::vector<ooxml::Relationship>& packageRelationships() const { return m_packageRelationships; }
    const std::vector<ooxml::Relationship>& mainRelationships() const { return m_mainRelationships; }
    // Parses a part the document does not keep (the properties parts); null when the package lacks it.
    ooxml::PartTree parseUnkept(const std::string& part) const;

    // Writes the document beside target, ready to replace it.
    package::StagedFile stage(const std::string& target);

private:
    // What an opening for reading hands its reader of a part it loads.
    enum class Reading { None, Story, HeaderOrFooter };
    void load(const std::string& part, Reading reading = Reading::None);
    // True for the parts whose text tells what a document holds: the main text, headers, footers, notes,
    // comments, styles and list definitions.
    bool isStory(const std::string& part) const;
    void loadPackagePart(const std::string& part);
    void applyRevisionsHeld(const std::vector<std::string>& parts, bool accept);
    void removeRestoredFrames();
    // Runs work on part; running out of memory becomes an engine::Error naming file, part and its size.
    template <class Work> auto outOfMemoryAsError(const std::string& part, Work work);
    // Throws when part's tree would not be namespace-well-formed XML once written.
    void requireNamespaceWellFormed(const std::string& part, pugi::xml_node root) const;
    std::string entryFor(const std::string& part) const;
    const ooxml::Relationship* mainRelationship(const std::string& id) const;

    std::string m_path;
    PartReader* m_reader = nullptr;
    std::unique_ptr<package::PackageReader> m_package;
    std::unordered_map<std::string, ooxml::PartTree> m_parts;
    std::unordered_set<std::string> m_changed;
    std::unordered_set<std::string> m_removed;
    std::string m_coreProperties;
    std::string m_appProperties;
    // Parts whose text as read holds no tracked-change element; the passes skip them until they change.
    std::unordered_set<std::string> m_withoutRevisions;
    // Parts whose text as read binds every prefix below the root as the root does.
    std::unordered_set<std::string> m_boundOnRoot;
    ooxml::StoryList m_stories;
    // A mail merge has thousands of headers and footers, and every tree costs tens of kilobytes however
    // small the part; their trees are held only while they are worked on.
    std::unordered_set<std::string> m_headersAndFooters;
    std::unordered_map<std::string, std::string> m_released; // changed ones, serialised
    std::vector<std::string> m_held;
    std::vector<ooxml::Relationship> m_mainRelationships;
    std::vector<ooxml::Relationship> m_packageRelationships;
    std::unordered_map<std::string, const ooxml::Relationship*> m_relationshipsById;
    ooxml::PartNames m_names{pugi::xml_node()};
    bool m_namesRead = false;
    std::size_t m_namesGeneration = 0;
    std::vector<std::pair<pugi::xml_node, std::size_t>> m_handles;
    std::size_t m_generation = 0;
    // Sections and frames are looked up again and again by index; they are found once per generation.
    std::vector<pugi::xml_node> m_sections;
    // The sections as an opening for reading alone told them without walking the body.
    std::optional<ooxml::SectionSummary> m_sectionsRead;
    std::vector<ooxml::HeaderFooterIds> m_headerFooterIds;
    std::vector<pugi::xml_node> m_frames;
    std::size_t m_sectionsGeneration = static_cast<std::size_t>(-1);
    std::size_t m_headerFooterIdsGeneration = static_cast<std::size_t>(-1);
    std::size_t m_framesGeneration = static_cast<std::size_t>(-1);
    // The frame list was once found empty: revisions never bring a frame back after that.
    bool m_framesSeenGone = false;
};

} // namespace engine
