// Sections of the main text and the header and footer references they carry.
#include "engine/ooxml/Sections.h"

#include "engine/ooxml/XmlWalk.h"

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
