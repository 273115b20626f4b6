// Sections of the main text and the header and footer references they carry.
#include "engine/ooxml/Sections.h"

#include "engine/ooxml/XmlWalk.h"

#include <cstring>
#include <utility>

namespace engine::ooxml {

namespace {

// Index of a header or footer type attribute: 0 default (also when absent), 1 first, 2 even; -1 otherwise.
int kindIndex(std::string_view type)
{
    if (type.empty() || type == "default")
        return 0;
    if (type == "first")
        return 1;
    if (type == "even")
        return 2;
    return -1;
}

} // namespace

std::vector<pugi::xml_node> SectionProperties(pugi::xml_node documentRoot, const PartNames& names)
{
    std::vector<pugi::xml_node> sections;
    const pugi::xml_node body = names.child(documentRoot, Ns::W, "body");
    // Only paragraphs of the body itself (or of wrappers such as content controls around them) end
    // sections; tables and the second copy of alternate content do not.
    ForEachElement(body, [&](pugi::xml_node element) {
        const ElementName name = names.element(element);
        if (name.isW("p")) {
            if (pugi::xml_node properties = names.child(names.child(element, Ns::W, "pPr"), Ns::W, "sectPr"))
                sections.push_back(properties);
            return Walk::Skip;
        }
        if (name.isW("sectPr")) {
            if (element.parent() == body)
                sections.push_back(element);
            return Walk::Skip;
        }
        if (name.isW("tbl") || name.local == "Fallback")
            return Walk::Skip;
        return Walk::Enter;
    });
    if (sections.empty() || sections.back().parent() != body)
        sections.emplace_back();
    return sections;
}

std::vector<HeaderFooterIds> InheritedReferenceIds(const std::vector<pugi::xml_node>& sections, const PartNames& names)
{
    std::vector<HeaderFooterIds> result;
    result.reserve(sections.size());
    HeaderFooterIds current;
    for (const auto& section : sections) {
        // The first reference of a kind in a section is the one that counts.
        std::array<bool, 6> own{};
        for (pugi::xml_node child = section.first_child(); child; child = child.next_sibling()) {
            const ElementName name = names.element(child);
            const bool isFooter = name.isW("footerReference");
            if (!isFooter && !name.isW("headerReference"))
                continue;
            const int kind = kindIndex(names.attrW(child, "type").value());
            if (kind < 0)
                continue;
            const auto slot = static_cast<std::size_t>(kind);
            if (std::exchange(own[slot + (isFooter ? 3 : 0)], true))
                continue;
            (isFooter ? current.footers : current.headers)[slot] = names.attr(child, Ns::R, "id").value();
        }
        result.push_back(current);
    }
    return result;
}

std::vector<std::string> AllReferenceIds(const std::vector<pugi::xml_node>& sections, const PartNames& names)
{
    std::vector<std::string> ids;
    for (const auto& section : sections)
        for (pugi::xml_node child = section.first_child(); child; child = child.next_sibling())
            if (const ElementName name = names.element(child);
                name.isW("headerReference") || name.isW("footerReference"))
                ids.emplace_back(names.attr(child, Ns::R, "id").value());
    return ids;
}

} // namespace engine::ooxml

namespace engine::ooxml {

namespace {

bool isW(const PartNames& names, const TagName& tag, std::string_view local)
{
    return tag.local == local && names.nsOfPrefix(tag.prefix) == Ns::W;
}

} // namespace

void SectionsFromText::addReferenceOf(const TagContents& contents)
{
    // The first id in the relationships' namespace, as AllReferenceIds reads it.
    std::string_view id;
    for (const auto& [name, value] : contents.attributes) {
        const SplitName split = Split(name);
        if (split.local != "id" || m_names.nsOfPrefix(split.prefix) != Ns::R)
            continue;
        id = value;
        // The parser replaces references and turns line ends and tabs into spaces.
        m_unknown = m_unknown || value.find_first_of("&\t\n\r") != std::string_view::npos;
        break;
    }
    m_referenceIds.emplace_back(id);
}

void SectionsFromText::start(const TagName& tag, const TagName* parent, const TagContents* contents)
{
    const auto childOf = [parent](const char* open) { return parent != nullptr && parent->open == open; };
    if (m_unknown || parent == nullptr)
        return;
    const bool empty = contents->empty;
    if (m_state == State::BeforeBody) {
        if (m_depth == 0 && isW(m_names, tag, "body")) {
            m_bodyFound = true;
            m_state = empty ? State::Done : State::InBody;
        } else if (!empty)
            ++m_depth;
        return;
    }
    if (m_skipped.open != 0) {
        if (SameName(tag.name, m_skipped.name)) {
            m_skipped.open += empty ? 0 : 1;
        } else if (m_skipped.kind == Kind::Paragraph && isW(m_names, tag, "pPr")) {
            if (m_properties == nullptr && childOf(m_skipped.start))
                m_properties = tag.open;
        } else if (m_skipped.kind == Kind::Paragraph && isW(m_names, tag, "sectPr")) {
            if (m_properties != nullptr && m_section == nullptr && childOf(m_properties)) {
                ++m_sections;
                m_lastInBody = false;
                m_section = tag.open;
            }
        } else if (isW(m_names, tag, "headerReference") || isW(m_names, tag, "footerReference")) {
            if (m_section != nullptr && childOf(m_section))
                addReferenceOf(*contents);
        }
        return;
    }
    // A child of the body or of elements the walk enters, such as content controls.
    if (isW(m_names, tag, "p")) {
        if (!empty)
            m_skipped = {tag.name, 1, Kind::Paragraph, tag.open};
        m_properties = nullptr;
        m_section = nullptr;
    } else if (isW(m_names, tag, "sectPr")) {
        const bool own = m_depth == 0;
        if (own) {
            ++m_sections;
            m_lastInBody = true;
        }
        if (!empty)
            m_skipped = {tag.name, 1, Kind::Section, tag.open};
        m_section = own ? tag.open : nullptr;
    } else if (isW(m_names, tag, "tbl") || tag.local == "Fallback") {
        if (!empty)
            m_skipped = {tag.name, 1, Kind::Other, tag.open};
        m_section = nullptr;
    } else if (!empty) {
        ++m_depth;
    }
}

void SectionsFromText::endAtWalk()
{
    if (m_depth == 0) {
        // The end of the body, or of the root before any body.
        m_state = State::Done;
        return;
    }
    --m_depth;
}

std::optional<SectionSummary> SectionsFromText::summary() const
{
    if (m_unknown || !m_bodyFound)
        return std::nullopt;
    // A body whose last section properties are not its own ends one more section, given as a null node.
    return SectionSummary{m_sections + (m_sections == 0 || !m_lastInBody ? 1 : 0), m_referenceIds};
}

} // namespace engine::ooxml
