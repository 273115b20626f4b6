// Sections of the main text and the header and footer references they carry.
#include "engine/ooxml/Sections.h"

#include "engine/ooxml/XmlWalk.h"

namespace engine::ooxml {

namespace {

const char* kindName(int kind)
{
    switch (kind) {
    case 2:
        return "first";
    case 3:
        return "even";
    default:
        return "default";
    }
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

std::string ReferenceId(const std::vector<pugi::xml_node>& sections, std::size_t index, bool footer, int kind,
                        const Prefixes& names)
{
    const std::string element = names.w(footer ? "footerReference" : "headerReference");
    const std::string type = names.w("type");
    const std::string id = names.r("id");
    for (std::size_t s = std::min(index + 1, sections.size()); s-- > 0;) {
        for (pugi::xml_node reference = sections[s].child(element.c_str()); reference;
             reference = reference.next_sibling(element.c_str())) {
            const std::string_view referenceType = reference.attribute(type.c_str()).value();
            if (referenceType == kindName(kind) || (kind == 1 && referenceType.empty()))
                return reference.attribute(id.c_str()).value();
        }
    }
    return {};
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
