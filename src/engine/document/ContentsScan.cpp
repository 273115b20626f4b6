// Inspection of an OOXML package: one walk per story part, and a look at the properties parts.
#include "engine/document/ContentsScan.h"

#include "engine/document/DocumentState.h"
#include "engine/ooxml/PlainXml.h"
#include "engine/ooxml/RevisionCatalogue.h"
#include "engine/ooxml/TagScan.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <limits>
#include <optional>
#include <string_view>

namespace engine {

namespace {

using ooxml::Ns;
using ooxml::Role;

// Distinct names in the order first found, each with its places.
class People
{
public:
    explicit People(std::vector<Person>& people) : m_people(people) {}

    void add(std::string_view raw, const char* where)
    {
        const std::string_view name = trimmed(raw);
        // Every tracked change names its author, nearly always the one named just before.
        if (name.empty() || (name == m_lastName && where == m_lastWhere))
            return;
        m_lastName = name;
        m_lastWhere = where;
        auto found = std::find_if(m_people.begin(), m_people.end(), [&](const Person& p) { return p.name == name; });
        if (found == m_people.end()) {
            m_people.push_back({std::string(name), {}});
            found = std::prev(m_people.end());
        }
        if (std::find(found->where.begin(), found->where.end(), where) == found->where.end())
            found->where.emplace_back(where);
    }

private:
    // Every tracked change names its author: a loop over a few bytes, not a search per byte.
    static std::string_view trimmed(std::string_view text)
    {
        const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
        while (!text.empty() && space(text.front()))
            text.remove_prefix(1);
        while (!text.empty() && space(text.back()))
            text.remove_suffix(1);
        return text;
    }

    std::vector<Person>& m_people;
    std::string m_lastName;
    const char* m_lastWhere = nullptr;
};

// Counts one tracked change by its kind; the parent is asked about only where it decides the kind.
template <class Element>
void countChange(const ooxml::RevisionName& revision, const Element& element, ChangeKinds& kinds)
{
    const std::string_view local = revision.local;
    switch (revision.role) {
    case Role::Inserted:
    case Role::Deleted:
    case Role::WrapperInsStart:
    case Role::WrapperDelStart:
        if (revision.ns == Ns::W14)
            ++kinds.other;
        else if (local.starts_with("move") || local.starts_with("customXmlMove"))
            ++kinds.moves;
        else if (element.parentIsW("trPr"))
            ++kinds.tableRows;
        else if (revision.role == Role::Inserted || revision.role == Role::WrapperInsStart)
            ++kinds.insertions;
        else
            ++kinds.deletions;
        break;
    case Role::Snapshot:
    case Role::NumberingChange:
        ++kinds.formatting;
        break;
    case Role::CellInserted:
    case Role::CellDeleted:
    case Role::CellMerged:
        ++kinds.tableCells;
        break;
    case Role::MoveRange:
    case Role::WrapperInsEnd:
    case Role::WrapperDelEnd:
    case Role::DeletedText:
    case Role::DeletedInstrText:
        // The text inside a deletion and the ends of ranges are not changes of their own.
        break;
    }
}

// Tallies one story part element by element in document order, from its tree or from its text: its tracked
// changes, the authors of its changes, its hidden runs, its frame properties and its section properties. Most
// elements are told apart by the length and ends of their local name alone; the namespace is asked of the few
// that pass.
class StoryTally
{
public:
    explicit StoryTally(StoryFindings& found) : m_found(found), m_people(found.people) {}

    // element offers split(), in(prefix, ns), parentIsW(local) and attrW(local) about itself, and the regions
    // it lies in: inTextBox(), inSnapshot() (recorded earlier properties), and enterTextBox() and
    // enterSnapshot() to start one at itself, covering its descendants.
    template <class Element> void visit(Element& element)
    {
        const ooxml::SplitName split = element.split();
        if (!kLookedFor.mayBe(split.local))
            return;
        if (const ooxml::RevisionName* revision = ooxml::RevisionNamed(split.local)) {
            if (!element.in(split.prefix, revision->ns))
                return;
            countChange(*revision, element, element.inTextBox() ? m_found.inTextBoxes : m_found.outsideTextBoxes);
            m_people.add(element.attrW("author").value_or(""), "revisions");
            if (revision->role == Role::Snapshot && !element.inSnapshot())
                element.enterSnapshot();
        } else if (split.local == "txbxContent") {
            if (!element.inTextBox() && element.in(split.prefix, Ns::W))
                element.enterTextBox();
        } else if (split.local == "framePr") {
            m_found.frameProperties =
                m_found.frameProperties || (!element.inTextBox() && element.in(split.prefix, Ns::W));
        } else if (split.local == "vanish") {
            if (!element.inSnapshot() && element.in(split.prefix, Ns::W) && element.parentIsW("rPr")) {
                const auto value = element.attrW("val");
                if (!value || !(*value == "0" || *value == "false" || *value == "off"))
                    ++m_found.hiddenText;
            }
        }
    }

    // The local names looked for, besides the catalogue's.
    static constexpr std::array<std::string_view, 3> kOthers{"txbxContent", "framePr", "vanish"};
    static const ooxml::LocalNameFilter kLookedFor;

private:
    StoryFindings& m_found;
    People m_people;
};

const ooxml::LocalNameFilter StoryTally::kLookedFor = [] {
    ooxml::LocalNameFilter filter = ooxml::RevisionNameFilter();
    for (const std::string_view local : kOthers)
        filter.add(local);
    return filter;
}();

// Walks a tree with a tally: the regions are the subtrees below the depths where they start.
class TreeTally : public pugi::xml_tree_walker
{
public:
    TreeTally(StoryTally& tally, const ooxml::PartNames& names) : m_tally(tally), m_names(names) {}

    void run(pugi::xml_node root)
    {
        visit(root, -1);
        root.traverse(*this);
    }
    bool for_each(pugi::xml_node& node) override
    {
        visit(node, depth());
        return true;
    }

private:
    static constexpr int kNone = std::numeric_limits<int>::max();

    // One node as the tally asks about it.
    class Element
    {
    public:
        Element(TreeTally& walk, pugi::xml_node node, int depth) : m_walk(walk), m_node(node), m_depth(depth) {}
        // Text, the commonest node, has an empty name and so passes no test.
        ooxml::SplitName split() const { return ooxml::Split(m_node.name()); }
        bool in(std::string_view prefix, Ns ns) const
        {
            return m_node.type() == pugi::node_element && m_walk.m_names.nsAt(m_node, prefix) == ns;
        }
        bool parentIsW(std::string_view local) const { return m_walk.m_names.isW(m_node.parent(), local); }
        std::optional<std::string_view> attrW(std::string_view local) const
        {
            const pugi::xml_attribute attribute = m_walk.m_names.attrW(m_node, local);
            return attribute ? std::optional<std::string_view>(attribute.value()) : std::nullopt;
        }
        bool inTextBox() const { return m_walk.m_textBox != kNone; }
        bool inSnapshot() const { return m_walk.m_snapshot != kNone; }
        void enterTextBox() { m_walk.m_textBox = m_depth; }
        void enterSnapshot() { m_walk.m_snapshot = m_depth; }

    private:
        TreeTally& m_walk;
        pugi::xml_node m_node;
        int m_depth;
    };

    void visit(pugi::xml_node node, int depth)
    {
        // A node no deeper than where a region started comes after it.
        if (depth <= m_snapshot)
            m_snapshot = kNone;
        if (depth <= m_textBox)
            m_textBox = kNone;
        Element element(*this, node, depth);
        m_tally.visit(element);
    }

    StoryTally& m_tally;
    const ooxml::PartNames& m_names;
    int m_textBox = kNone;
    int m_snapshot = kNone;
};

StoryFindings walkStory(pugi::xml_node root, const ooxml::PartNames& names)
{
    StoryFindings found;
    if (!root)
        return found;
    found.footer = ooxml::PartNames::localOf(root.name()) == "ftr";
    StoryTally tally(found);
    TreeTally(tally, names).run(root);
    return found;
}

// Scans a story's text with a tally, for a part whose root's declarations tell what every name means. Most tags are
// only named: a region ends at the end tag that closes the element it started at, and a parent is read
// backwards from the few elements whose parent counts. Where the text does not tell what the tree would
// (a value with a reference or a line end, a parent not found nearby), the scan gives up.
class TextTally
{
public:
    TextTally(StoryTally& tally, std::string_view text, bool main)
        : m_tally(tally), m_stop(text.data() + text.size()), m_text(text), m_main(main)
    {
    }

    // False when only the tree can tell. The main text's sections are read in the same pass.
    bool run(StoryFindings& found) { return m_main ? run<true>(found) : run<false>(found); }

private:
    template <bool WithSections> bool run(StoryFindings& found)
    {
        std::optional<ooxml::SectionsFromText> sections;
        const bool scanned = ooxml::ForEachTagOfPlainXml(
            m_text,
            [&](const ooxml::TagName& tag, const ooxml::TagName* parent, const ooxml::TagContents* contents) {
                m_parent = parent;
                m_contents = contents;
                const bool go = startTag(tag, found);
                if constexpr (WithSections) {
                    if (go && !sections)
                        sections.emplace(m_stop, *m_names);
                    if (go)
                        sections->startTag(tag, parent, contents);
                }
                return go;
            },
            [&](const char* name) {
                if constexpr (WithSections)
                    sections->endTag(name);
                return endTag(name);
            },
            [&](std::string_view prefix, std::string_view uri) { return declare(prefix, uri); });
        if (!scanned || m_root == nullptr || m_unreadable)
            return false;
        if (sections)
            found.sections = sections->summary();
        return true;
    }

    // An element whose descendants form a region, and how many elements of its name are open.
    struct Region
    {
        std::string_view name;
        int open = 0;
    };

    // One start tag as the tally asks about it.
    class Element
    {
    public:
        Element(TextTally& scan, const ooxml::TagName& tag) : m_scan(scan), m_tag(tag) {}
        ooxml::SplitName split() const { return {m_tag.prefix, m_tag.local}; }
        bool in(std::string_view prefix, Ns ns) const { return m_scan.m_names->nsOfPrefix(prefix) == ns; }
        bool parentIsW(std::string_view local) const
        {
            // Table row properties hold nothing but a few marks: no element is in them unless one is open.
            if (local == "trPr" && m_scan.m_openRowProperties == 0)
                return false;
            const ooxml::TagName* parent = m_scan.m_parent;
            return parent != nullptr && parent->local == local && m_scan.m_names->nsOfPrefix(parent->prefix) == Ns::W;
        }
        std::optional<std::string_view> attrW(std::string_view local) const
        {
            std::optional<std::string_view> found;
            const auto look = [&](std::string_view name, std::string_view value) {
                const ooxml::SplitName split = ooxml::Split(name);
                if (split.local != local || m_scan.m_names->nsOfPrefix(split.prefix) != Ns::W)
                    return true;
                // The parser replaces references and turns line ends and tabs into spaces.
                for (const char c : value)
                    m_scan.m_unreadable = m_scan.m_unreadable || c == '&' || c == '\t' || c == '\n' || c == '\r';
                found = value;
                return false;
            };
            if (m_scan.m_contents == nullptr)
                ooxml::WalkAttributes(m_tag, m_scan.m_stop, look);
            else
                for (const auto& [name, value] : m_scan.m_contents->attributes)
                    if (!look(name, value))
                        break;
            return found;
        }
        bool inTextBox() const { return m_scan.m_textBox.open != 0; }
        bool inSnapshot() const { return m_scan.m_snapshot.open != 0; }
        void enterTextBox() { enter(m_scan.m_textBox); }
        void enterSnapshot() { enter(m_scan.m_snapshot); }
        bool empty() const { return m_scan.m_contents != nullptr ? m_scan.m_contents->empty : body().empty; }

    private:
        const ooxml::TagBody& body() const
        {
            if (!m_body) {
                m_body = ooxml::ReadTagBody(m_tag, m_scan.m_stop);
                if (!m_body) {
                    m_scan.m_unreadable = true;
                    m_body.emplace();
                }
            }
            return *m_body;
        }
        void enter(Region& region)
        {
            if (!empty())
                region = {m_tag.name, 1};
        }

        TextTally& m_scan;
        const ooxml::TagName& m_tag;
        mutable std::optional<ooxml::TagBody> m_body;
    };

    // Nearly every tag is passed over on its name alone; the others are looked at out of line.
    bool startTag(const ooxml::TagName& tag, StoryFindings& found)
    {
        if (m_root != nullptr && !inRegion() && !kLookedFor.mayBe(tag.local))
            return true;
        return lookAt(tag, found);
    }

    bool endTag(const char* name)
    {
        if (inRegion())
            leave(ooxml::tagscan::ReadName(name - 2, name, m_stop));
        return true;
    }

    // A namespace declaration below the root: the root's declarations tell what every name means unless one
    // binds a prefix to another namespace.
    bool declare(std::string_view prefix, std::string_view uri)
    {
        m_unreadable = m_unreadable || uri.find('&') != std::string_view::npos ||
                       ooxml::NamespaceOfUri(uri) != m_names->nsOfPrefix(prefix);
        return !m_unreadable;
    }

    bool inRegion() const { return (m_textBox.open | m_snapshot.open | m_openRowProperties) != 0; }

    [[gnu::noinline]] bool lookAt(const ooxml::TagName& tag, StoryFindings& found)
    {
        if (m_root == nullptr) {
            m_root = tag.open;
            readDeclarations(tag);
            found.footer = tag.local == "ftr";
        }
        Element element(*this, tag);
        for (Region* region : {&m_textBox, &m_snapshot})
            if (region->open != 0 && tag.name == region->name && !element.empty())
                ++region->open;
        if (tag.local == "trPr" && element.in(tag.prefix, Ns::W) && !element.empty())
            ++m_openRowProperties;
        m_tally.visit(element);
        return !m_unreadable;
    }

    [[gnu::noinline]] void leave(const ooxml::TagName& tag)
    {
        for (Region* region : {&m_textBox, &m_snapshot})
            if (region->open != 0 && tag.name == region->name)
                --region->open;
        if (m_openRowProperties != 0 && tag.local == "trPr" && m_names->nsOfPrefix(tag.prefix) == Ns::W)
            --m_openRowProperties;
    }

    void readDeclarations(const ooxml::TagName& tag)
    {
        // Hundreds of thousands of declarations cost less to read in the tree.
        constexpr std::ptrdiff_t kLongestRootTag = 64 * 1024;
        std::vector<std::pair<std::string_view, std::string_view>> declared;
        const char* close = ooxml::WalkAttributes(tag, m_stop, [&](std::string_view name, std::string_view value) {
            if (name.data() - tag.open > kLongestRootTag)
                return false;
            if (name == "xmlns" || name.starts_with("xmlns:")) {
                declared.emplace_back(name.substr(std::min<std::size_t>(name.size(), 6)), value);
                m_unreadable = m_unreadable || value.find('&') != std::string_view::npos;
            }
            return true;
        });
        m_unreadable = m_unreadable || close == nullptr;
        m_names.emplace(declared);
    }

    StoryTally& m_tally;
    // The local names the tally looks for, and table row properties'.
    static const ooxml::LocalNameFilter kLookedFor;
    const char* const m_stop;
    std::string_view m_text;
    const bool m_main;
    std::optional<ooxml::PartNames> m_names;
    const char* m_root = nullptr;                   // the root's start tag
    const ooxml::TagName* m_parent = nullptr;       // of the start tag looked at
    const ooxml::TagContents* m_contents = nullptr; // of the start tag looked at, but for the root's
    bool m_unreadable = false;
    int m_openRowProperties = 0;
    Region m_textBox;
    Region m_snapshot;
};

const ooxml::LocalNameFilter TextTally::kLookedFor = [] {
    ooxml::LocalNameFilter filter = StoryTally::kLookedFor;
    filter.add("trPr");
    return filter;
}();

// Tallies a story from its text, and the main text's sections; nothing when only its tree can tell.
std::optional<StoryFindings> scanStory(std::string_view text, bool main)
{
    StoryFindings found;
    StoryTally tally(found);
    if (!TextTally(tally, text, main).run(found))
        return std::nullopt;
    return found;
}

void addPeople(const std::vector<Person>& found, People& people)
{
    for (const Person& person : found)
        for (const std::string& where : person.where)
            people.add(person.name, where.c_str());
}

void addKinds(ChangeKinds& sum, const ChangeKinds& more)
{
    for (auto field : {&ChangeKinds::insertions, &ChangeKinds::deletions, &ChangeKinds::moves, &ChangeKinds::formatting,
                       &ChangeKinds::tableRows, &ChangeKinds::tableCells, &ChangeKinds::other})
        sum.*field += more.*field;
}

// Adds a story part's findings to contents and people; returns whether it has frame properties.
bool addFindings(const StoryFindings& found, StoryKind kind, Contents& contents, People& people)
{
    if (kind == StoryKind::Headers && found.footer)
        kind = StoryKind::Footers;
    addKinds(contents.changesIn(kind), found.outsideTextBoxes);
    // Text boxes are a story of their own only in the main text.
    addKinds(contents.changesIn(kind == StoryKind::Main ? StoryKind::TextBoxes : kind), found.inTextBoxes);
    // Style and list definitions are not text: a hidden style only hides what uses it.
    if (kind != StoryKind::Styles && kind != StoryKind::Numbering)
        contents.hiddenText += found.hiddenText;
    addPeople(found.people, people);
    return found.frameProperties;
}

void inspectComments(pugi::xml_node root, Contents& contents, People& people)
{
    const ooxml::PartNames names(root);
    for (pugi::xml_node comment = root.first_child(); comment; comment = comment.next_sibling()) {
        if (comment.type() != pugi::node_element)
            continue;
        ++contents.comments;
        people.add(names.attrW(comment, "author").value(), "comments");
        people.add(names.attrW(comment, "initials").value(), "commentInitials");
    }
}

void inspectSettings(pugi::xml_node settings, Contents& contents)
{
    const ooxml::PartNames names(settings);
    const pugi::xml_node variables = names.child(settings, Ns::W, "docVars");
    for (pugi::xml_node variable = variables.first_child(); variable; variable = variable.next_sibling())
        if (names.isW(variable, "docVar"))
            contents.variables.emplace_back(names.attrW(variable, "name").value());
}

// The properties parts have one fixed shape each, so their children are told by local name.
std::string_view localName(const char* qualified)
{
    return ooxml::PartNames::localOf(qualified);
}

pugi::xml_attribute attributeByLocalName(pugi::xml_node node, std::string_view local)
{
    for (pugi::xml_attribute attribute = node.first_attribute(); attribute; attribute = attribute.next_attribute())
        if (localName(attribute.name()) == local)
            return attribute;
    return {};
}

const ooxml::Relationship* relationshipEndingIn(const std::vector<ooxml::Relationship>& relationships,
                                                std::string_view suffix)
{
    for (const auto& relationship : relationships)
        if (!relationship.external && std::string_view(relationship.type).ends_with(suffix))
            return &relationship;
    return nullptr;
}

// Calls visit(child) for each child element of the root of the part the relationship names, if any.
template <class Visit>
void forEachPropertyOf(const DocumentState& document, const std::vector<ooxml::Relationship>& relationships,
                       std::string_view suffix, Visit visit)
{
    const ooxml::Relationship* relationship = relationshipEndingIn(relationships, suffix);
    if (relationship == nullptr)
        return;
    const auto part = document.parseUnkept(relationship->target);
    if (!part)
        return;
    for (pugi::xml_node child = part->document_element().first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element)
            visit(child, localName(child.name()));
}

} // namespace

bool StoryScans::readText(const std::string& part, const StoryText& text)
{
    auto found = scanStory(text.utf8, text.main);
    if (!found)
        return false;
    if (!text.headerOrFooter) {
        // Where the main text's sections are not told, they are found in its tree, and so are its frames.
        const bool told = !text.main || (found->sections && !found->frameProperties);
        m_found[part] = std::move(*found);
        return told;
    }
    addHeaderOrFooter(*found);
    return true;
}

void StoryScans::readHeaderOrFooter(pugi::xml_node root, ooxml::Declarations declarations)
{
    // The opening parses a header or footer only when its text did not tell.
    addHeaderOrFooter(walkStory(root, ooxml::PartNames(root, declarations)));
}

void StoryScans::addHeaderOrFooter(const StoryFindings& found)
{
    StoryFindings& sum = found.footer ? m_footers : m_headers;
    addKinds(sum.outsideTextBoxes, found.outsideTextBoxes);
    addKinds(sum.outsideTextBoxes, found.inTextBoxes);
    sum.hiddenText += found.hiddenText;
    People people(m_headerAndFooterPeople);
    addPeople(found.people, people);
}

const ooxml::SectionSummary* StoryScans::sectionsIn(const std::string& part) const
{
    const StoryFindings* found = find(part);
    return found != nullptr && found->sections ? &*found->sections : nullptr;
}

const StoryFindings* StoryScans::find(const std::string& part) const
{
    const auto found = m_found.find(part);
    return found == m_found.end() ? nullptr : &found->second;
}

void ScanPackage(DocumentState& document, Contents& contents, const StoryScans* scans)
{
    const ooxml::StoryList& stories = document.stories();
    People people(contents.people);
    // Returns whether the part has frame properties.
    auto story = [&](const std::string& part, StoryKind kind) {
        if (part.empty())
            return false;
        if (const StoryFindings* found = scans != nullptr ? scans->find(part) : nullptr)
            return addFindings(*found, kind, contents, people);
        // The main part's namespaces are known already.
        const StoryFindings walked = part == stories.main ? walkStory(document.root(part), document.names())
                                                          : walkStory(document.root(part), document.namesOf(part));
        return addFindings(walked, kind, contents, people);
    };
    if (story(stories.main, StoryKind::Main))
        contents.frames = document.frames().size();
    if (scans != nullptr) {
        addFindings(scans->headers(), StoryKind::Headers, contents, people);
        addFindings(scans->footers(), StoryKind::Footers, contents, people);
        addPeople(scans->headerAndFooterPeople(), people);
    } else {
        // One header or footer tree at a time: a mail merge has thousands.
        for (const auto& part : stories.headersAndFooters) {
            story(part, StoryKind::Headers);
            document.releaseHeadersAndFooters();
        }
    }
    story(stories.footnotes, StoryKind::Footnotes);
    story(stories.endnotes, StoryKind::Endnotes);
    story(stories.comments, StoryKind::Comments);
    story(stories.styles, StoryKind::Styles);
    story(stories.numbering, StoryKind::Numbering);
    if (!stories.comments.empty())
        inspectComments(document.root(stories.comments), contents, people);
    if (!stories.settings.empty())
        inspectSettings(document.root(stories.settings), contents);

    const auto& packageRelationships = document.packageRelationships();
    forEachPropertyOf(document, packageRelationships, "/core-properties", [&](pugi::xml_node child, auto local) {
        if (local == "creator" || local == "lastModifiedBy")
            people.add(child.child_value(), local == "creator" ? "creator" : "lastModifiedBy");
    });
    forEachPropertyOf(document, document.mainRelationships(), "/people", [&](pugi::xml_node child, auto local) {
        if (local == "person")
            people.add(attributeByLocalName(child, "author").value(), "people");
    });
    forEachPropertyOf(document, packageRelationships, "/extended-properties", [&](pugi::xml_node child, auto local) {
        if (local == "Company" || local == "Manager")
            people.add(child.child_value(), local == "Company" ? "company" : "manager");
    });
    forEachPropertyOf(document, packageRelationships, "/custom-properties", [&](pugi::xml_node child, auto local) {
        if (local == "property")
            contents.customProperties.emplace_back(attributeByLocalName(child, "name").value());
    });

    RevisionCounts& counts = contents.revisions;
    auto total = [&](StoryKind kind) { return contents.changesIn(kind).total(); };
    counts.main = total(StoryKind::Main) + total(StoryKind::TextBoxes);
    counts.headersAndFooters = total(StoryKind::Headers) + total(StoryKind::Footers);
    counts.footnotes = total(StoryKind::Footnotes);
    counts.endnotes = total(StoryKind::Endnotes);
    counts.comments = total(StoryKind::Comments);
    counts.stylesAndNumbering = total(StoryKind::Styles) + total(StoryKind::Numbering);
}

} // namespace engine
