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

std::vector<pugi::xml_node> SectionProperties(pugi::xml_node documentRoot, const Prefixes& names)
{
    std::vector<pugi::xml_node> sections;
    const pugi::xml_node body = documentRoot.child(names.w("body").c_str());
    const std::string paragraph = names.w("p");
    const std::string paragraphProperties = names.w("pPr");
    const std::string sectPr = names.w("sectPr");
    const std::string table = names.w("tbl");
    // Only paragraphs of the body itself (or of wrappers such as content controls around them) end
    // sections; tables and the second copy of alternate content do not.
    ForEachElement(body, [&](pugi::xml_node element) {
        const std::string_view name = element.name();
        if (name == paragraph) {
            if (pugi::xml_node properties = element.child(paragraphProperties.c_str()).child(sectPr.c_str()))
                sections.push_back(properties);
            return Walk::Skip;
        }
        if (name == sectPr) {
            if (element.parent() == body)
                sections.push_back(element);
            return Walk::Skip;
        }
        if (name == table || LocalName(name) == "Fallback")
            return Walk::Skip;
        return Walk::Enter;
    });
    if (sections.empty() || sections.back().parent() != body)
        sections.emplace_back();
    return sections;
}

std::vector<HeaderFooterIds> InheritedReferenceIds(const std::vector<pugi::xml_node>& sections, const Prefixes& names)
{
    const std::string header = names.w("headerReference");
    const std::string footer = names.w("footerReference");
    const std::string type = names.w("type");
    const std::string id = names.r("id");
    std::vector<HeaderFooterIds> result;
    result.reserve(sections.size());
    HeaderFooterIds current;
    for (const auto& section : sections) {
        // The first reference of a kind in a section is the one that counts.
        std::array<bool, 6> own{};
        for (pugi::xml_node child = section.first_child(); child; child = child.next_sibling()) {
            const bool isFooter = child.name() == footer;
            if (!isFooter && child.name() != header)
                continue;
            const int kind = kindIndex(child.attribute(type.c_str()).value());
            if (kind < 0)
                continue;
            const auto slot = static_cast<std::size_t>(kind);
            if (std::exchange(own[slot + (isFooter ? 3 : 0)], true))
                continue;
            (isFooter ? current.footers : current.headers)[slot] = child.attribute(id.c_str()).value();
        }
        result.push_back(current);
    }
    return result;
}

std::vector<std::string> AllReferenceIds(const std::vector<pugi::xml_node>& sections, const Prefixes& names)
{
    std::vector<std::string> ids;
    const std::string header = names.w("headerReference");
    const std::string footer = names.w("footerReference");
    const std::string id = names.r("id");
    for (const auto& section : sections)
        for (pugi::xml_node child = section.first_child(); child; child = child.next_sibling())
            if (child.name() == header || child.name() == footer)
                ids.emplace_back(child.attribute(id.c_str()).value());
    return ids;
}

} // namespace engine::ooxml
