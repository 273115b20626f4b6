// The content types of a package's parts, from [Content_Types].xml.
#include "engine/ooxml/ContentTypes.h"

#include "engine/ooxml/Namespaces.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

namespace engine::ooxml {

std::string ContentTypeOf(pugi::xml_node typesRoot, const std::string& part)
{
    const std::string partName = "/" + part;
    const auto dot = part.rfind('.');
    const std::string extension = dot == std::string::npos ? "" : part.substr(dot + 1);
    std::string byDefault;
    // An Override wins wherever it stands, so the loop reads every child. The first matching
    // Default is only held in case no Override follows. For example, "word/document.xml" is looked
    // up as "/word/document.xml" against Override PartName and as "xml" against Default Extension.
    for (pugi::xml_node node = typesRoot.first_child(); node; node = node.next_sibling()) {
        const std::string_view name = LocalName(node.name());
        if (name == "Override" && EqualNoCase(node.attribute("PartName").value(), partName))
            return node.attribute("ContentType").value();
        // The empty() test keeps the earliest matching Default when several share an extension.
        if (name == "Default" && byDefault.empty() && EqualNoCase(node.attribute("Extension").value(), extension))
            byDefault = node.attribute("ContentType").value();
    }
    return byDefault;
}

bool RemoveOverrides(pugi::xml_node typesRoot, const std::set<std::string>& parts)
{
    // Matches are collected first and removed after the walk, because removing a node during the
    // walk would break the next_sibling() step.
    std::vector<pugi::xml_node> doomed;
    for (pugi::xml_node node = typesRoot.first_child(); node; node = node.next_sibling()) {
        if (LocalName(node.name()) != "Override")
            continue;
        const std::string_view partName = node.attribute("PartName").value();
        // The same leading-slash form as in ContentTypeOf, compared without regard to case.
        if (std::any_of(parts.begin(), parts.end(),
                        [&](const std::string& part) { return EqualNoCase(partName, "/" + part); }))
            doomed.push_back(node);
    }
    for (const auto node : doomed)
        typesRoot.remove_child(node);
    return !doomed.empty();
}

bool IsWordMainContentType(std::string_view contentType)
{
    static constexpr std::array<std::string_view, 4> kMainTypes = {
        "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml",
        "application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml",
        "application/vnd.ms-word.document.macroEnabled.main+xml",
        "application/vnd.ms-word.template.macroEnabledTemplate.main+xml",
    };
    // The comparison is exact and case-sensitive, and media-type parameters are not stripped.
    return std::find(kMainTypes.begin(), kMainTypes.end(), contentType) != kMainTypes.end();
}

} // namespace engine::ooxml
