// Sections of the main text and the header and footer references they carry.
#pragma once

#include "engine/ooxml/PlainXml.h"
#include "engine/ooxml/RevisionCatalogue.h"
#include "engine/ooxml/TagScan.h"

#include <pugixml.hpp>

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::ooxml {

// The section properties of the body in order: those of section-ending paragraphs, then the body's
// own. A body without any holds one section, given as a null node.
std::vector<pugi::xml_node> SectionProperties(pugi::xml_node documentRoot, const PartNames& names);

// The r:ids of one section's headers and footers by kind: [0] primary, [1] first page, [2] even pages;
// "" when there is none.
struct HeaderFooterIds
{
    std::array<std::string, 3> headers;
    std::array<std::string, 3> footers;
};

// For every section, the header and footer ids it uses: its own, or for each kind it has none of,
// those of the nearest earlier section that has one. Found in one pass, as sections are many.
std::vector<HeaderFooterIds> InheritedReferenceIds(const std::vector<pugi::xml_node>& sections, const PartNames& names);

// Every r:id a header or footer reference of any section names.
std::vector<std::string> AllReferenceIds(const std::vector<pugi::xml_node>& sections, const PartNames& names);

// What SectionProperties and AllReferenceIds tell of a main part: how many sections, and every r:id their
// header and footer references name.
struct SectionSummary
{
    std::size_t count = 0;
    std::vector<std::string> referenceIds;
};

// SectionProperties and AllReferenceIds told from a main part's unparsed text, plain well-formed XML whose
// root's declarations tell what every name means, fed a tag at a time by a pass over its tags that builds no
// tree (ForEachTagOfPlainXml, which does other work too): walking a long body's tree costs as much as parsing it.
class SectionsFromText
{
public:
    // stop is the end of the text.
    SectionsFromText(const char* stop, const PartNames& names) : m_stop(stop), m_names(names) {}

    // Each start or empty-element tag from the root's on, with its parent's and what it holds (nullptr for the
    // root).
    void startTag(const TagName& tag, const TagName* parent, const TagContents* contents)
    {
        if (wants(tag))
            start(tag, parent, contents);
    }
    // name is the first byte of an end tag's name.
    void endTag(const char* name) { end(name); }
    // Nothing when the text does not tell, or holds no body.
    std::optional<SectionSummary> summary() const;

private:
    // Every tag outside the subtrees the walk passes over; in a paragraph's or section's, the few it looks at.
    // Asked of every tag, so it compares names by hand rather than through calls.
    bool wants(const TagName& tag) const
    {
        if (m_state == State::Done || m_skipped.open == 0)
            return m_state != State::Done;
        if (SameName(tag.name, m_skipped.name))
            return true;
        const std::string_view local = tag.local;
        const bool reference = (local.size() == 15 && (local[0] == 'h' || local[0] == 'f')) &&
                               (local == "headerReference" || local == "footerReference");
        return (m_skipped.kind == Kind::Section && reference) ||
               (m_skipped.kind == Kind::Paragraph &&
                (reference || (local.size() == 3 && local[0] == 'p' && local == "pPr") ||
                 (local.size() == 6 && local[0] == 's' && local == "sectPr")));
    }
    void start(const TagName& tag, const TagName* parent, const TagContents* contents);
    void end(const char* name)
    {
        if (m_state == State::Done || m_unknown)
            return;
        if (m_skipped.open != 0) {
            if (endsSkipped(name) && --m_skipped.open == 0) {
                m_properties = nullptr;
                m_section = nullptr;
            }
            return;
        }
        endAtWalk();
    }
    enum class State { BeforeBody, InBody, Done };
    enum class Kind { Paragraph, Section, Other };
    // An element whose whole subtree the walk passes over, and how many elements of its name are open.
    struct Skipped
    {
        std::string_view name;
        int open = 0;
        Kind kind = Kind::Other;
        const char* start = nullptr; // its start tag's '<'
    };

    // True when the end tag whose name starts at name closes an element of the skipped one's name.
    bool endsSkipped(const char* name) const
    {
        const std::size_t size = m_skipped.name.size();
        if (static_cast<std::size_t>(m_stop - name) <= size || !SameName({name, size}, m_skipped.name))
            return false;
        const char after = name[size];
        return after == '>' || after == ' ' || after == '\t' || after == '\n' || after == '\r';
    }
    void endAtWalk();
    void addReferenceOf(const TagContents& contents);

    const char* m_stop;
    const PartNames& m_names;
    State m_state = State::BeforeBody;
    bool m_bodyFound = false; // the root's end can end the walk too
    int m_depth = 0; // open elements below the root before the body, below the body in it, not counting skipped ones
    Skipped m_skipped;
    const char* m_properties = nullptr; // the first paragraph properties of the skipped paragraph
    const char* m_section = nullptr;    // the section properties whose references are being read
    std::size_t m_sections = 0;
    bool m_lastInBody = false; // the last section's properties are the body's own
    std::vector<std::string> m_referenceIds;
    bool m_unknown = false;
};

} // namespace engine::ooxml
