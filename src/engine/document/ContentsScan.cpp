// Inspection of an OOXML package: one walk per story part, and a look at the properties parts.
#include "engine/document/ContentsScan.h"

#include "engine/document/DocumentState.h"
#include "engine/ooxml/RevisionCatalogue.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>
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
    static std::string_view trimmed(std::string_view text)
    {
        const auto first = text.find_first_not_of(" \t\r\n");
        if (first == std::string_view::npos)
            return {};
        return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
    }

    std::vector<Person>& m_people;
    std::string m_lastName;
    const char* m_lastWhere = nullptr;
};

bool switchedOn(pugi::xml_attribute value)
{
    const std::string_view text = value.value();
    return !value || !(text == "0" || text == "false" || text == "off");
}

void countChange(const ooxml::RevisionName& revision, pugi::xml_node node, const ooxml::PartNames& names,
                 ChangeKinds& kinds)
{
    const std::string_view local = revision.local;
    const bool moved = local.find("move") != std::string_view::npos || local.find("Move") != std::string_view::npos;
    switch (revision.role) {
    case Role::Inserted:
    case Role::Deleted:
    case Role::WrapperInsStart:
    case Role::WrapperDelStart:
        if (revision.ns == Ns::W14)
            ++kinds.other;
        else if (moved)
            ++kinds.moves;
        else if (names.isW(node.parent(), "trPr"))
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

// One walk over a story part: its tracked changes (text boxes of the main text apart), the authors of
// its changes and its hidden runs. It runs over every node of every story, so it lets pugixml lead the
// walk and asks each node only its name; the prefix is looked up for the few local names it looks for.
class StoryWalk : public pugi::xml_tree_walker
{
public:
    StoryWalk(const ooxml::PartNames& names, StoryKind kind, Contents& contents, People& people)
        : m_names(names), m_kind(kind), m_contents(contents), m_own(contents.changesIn(kind)),
          m_textBoxes(contents.changesIn(StoryKind::TextBoxes)), m_people(people),
          m_countsHidden(kind != StoryKind::Styles && kind != StoryKind::Numbering),
          m_lengths(ooxml::RevisionNameLengths() | lengthBit("txbxContent") | lengthBit("framePr") |
                    lengthBit("vanish"))
    {
    }

    // Returns whether the part holds frame properties outside text boxes.
    bool run(pugi::xml_node root)
    {
        if (!root)
            return false;
        visit(root, -1);
        root.traverse(*this);
        return m_frameProperties;
    }

    bool for_each(pugi::xml_node& node) override
    {
        visit(node, depth());
        return true;
    }

private:
    static constexpr int kNone = std::numeric_limits<int>::max();

    void visit(pugi::xml_node node, int at)
    {
        // A node no deeper than a marked element comes after it.
        if (at <= m_snapshot)
            m_snapshot = kNone;
        if (at <= m_textBox)
            m_textBox = kNone;
        // Text, the commonest node, has no name; nor has any node but elements, declarations and instructions.
        const char* name = node.name();
        if (*name == '\0')
            return;
        const ooxml::SplitName split = ooxml::Split(name);
        const std::size_t length = split.local.size();
        if (length >= 64 || (m_lengths & (std::uint64_t{1} << length)) == 0)
            return;
        if (const ooxml::RevisionName* revision = ooxml::RevisionNamed(split.local)) {
            if (!isElementIn(node, split.prefix, revision->ns))
                return;
            countChange(*revision, node, m_names, m_textBox != kNone ? m_textBoxes : m_own);
            m_people.add(m_names.attrW(node, "author").value(), "revisions");
            if (revision->role == Role::Snapshot && m_snapshot == kNone)
                m_snapshot = at;
        } else if (split.local == "txbxContent") {
            if (m_kind == StoryKind::Main && m_textBox == kNone && isElementIn(node, split.prefix, Ns::W))
                m_textBox = at;
        } else if (split.local == "framePr") {
            m_frameProperties = m_frameProperties || (m_textBox == kNone && isElementIn(node, split.prefix, Ns::W));
        } else if (split.local == "vanish") {
            // Style and list definitions are not text: a hidden style only hides what uses it.
            if (m_countsHidden && m_snapshot == kNone && isElementIn(node, split.prefix, Ns::W) &&
                m_names.isW(node.parent(), "rPr") && switchedOn(m_names.attrW(node, "val")))
                ++m_contents.hiddenText;
        }
    }

    static constexpr std::uint64_t lengthBit(std::string_view local) { return std::uint64_t{1} << local.size(); }

    bool isElementIn(pugi::xml_node node, std::string_view prefix, Ns ns) const
    {
        return node.type() == pugi::node_element && m_names.nsAt(node, prefix) == ns;
    }

    const ooxml::PartNames& m_names;
    const StoryKind m_kind;
    Contents& m_contents;
    ChangeKinds& m_own;
    ChangeKinds& m_textBoxes;
    People& m_people;
    const bool m_countsHidden;
    // The lengths of the local names looked for: most names are told apart by that alone.
    const std::uint64_t m_lengths;
    bool m_frameProperties = false;
    // The depths of the outermost text box and recorded earlier properties the walk is in.
    int m_textBox = kNone;
    int m_snapshot = kNone;
};

bool inspectStory(pugi::xml_node root, const ooxml::PartNames& names, StoryKind kind, Contents& contents,
                  People& people)
{
    return StoryWalk(names, kind, contents, people).run(root);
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

StoryKind headerOrFooterKind(pugi::xml_node root)
{
    return ooxml::PartNames::localOf(root.name()) == "ftr" ? StoryKind::Footers : StoryKind::Headers;
}

} // namespace

void HeaderFooterScan::read(pugi::xml_node root, const ooxml::PartNames& names)
{
    People people(m_contents.people);
    inspectStory(root, names, headerOrFooterKind(root), m_contents, people);
}

void HeaderFooterScan::addTo(Contents& contents) const
{
    for (const StoryKind kind : {StoryKind::Headers, StoryKind::Footers}) {
        ChangeKinds& sum = contents.changesIn(kind);
        const ChangeKinds& found = m_contents.changesIn(kind);
        for (auto field :
             {&ChangeKinds::insertions, &ChangeKinds::deletions, &ChangeKinds::moves, &ChangeKinds::formatting,
              &ChangeKinds::tableRows, &ChangeKinds::tableCells, &ChangeKinds::other})
            sum.*field += found.*field;
    }
    contents.hiddenText += m_contents.hiddenText;
    People people(contents.people);
    for (const Person& person : m_contents.people)
        for (const std::string& where : person.where)
            people.add(person.name, where.c_str());
}

void ScanPackage(DocumentState& document, Contents& contents, const HeaderFooterScan* headersAndFooters)
{
    const ooxml::StoryList& stories = document.stories();
    People people(contents.people);
    auto story = [&](const std::string& part, StoryKind kind) {
        if (part.empty())
            return;
        const pugi::xml_node root = document.root(part);
        if (kind == StoryKind::Headers)
            kind = headerOrFooterKind(root);
        inspectStory(root, document.namesOf(part), kind, contents, people);
    };
    // The main part's namespaces are known already; its frames are looked for only when it has frame properties.
    if (inspectStory(document.root(stories.main), document.names(), StoryKind::Main, contents, people))
        contents.frames = document.frames().size();
    if (headersAndFooters != nullptr) {
        headersAndFooters->addTo(contents);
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
