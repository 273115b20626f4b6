// The content types of a package's parts, from [Content_Types].xml.
#include "engine/ooxml/ContentTypes.h"

#include "engine/ooxml/Namespaces.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace engine::ooxml {

std::string ContentTypeOf(pugi::xml_node typesRoot, const std::string& part)
{
    const std::string partName = "/" + part;
    const auto dot = part.rfind('.');
    const std::string extension = dot == std::string::npos ? "" : part.substr(dot + 1);
    std::string byDefault;
    for (pugi::xml_node node = typesRoot.first_child(); node; node = node.next_sibling()) {
        const std::string_view name = LocalName(node.name());
        if (name == "Override" && EqualNoCase(node.attribute("PartName").value(), partName))
            return node.attribute("ContentType").value();
        if (name == "Default" && byDefault.empty() && EqualNoCase(node.attribute("Extension").value(), extension))
            byDefault = node.attribute("ContentType").value();
    }
    return byDefault;
}

bool IsWordMainContentType(std::string_view contentType)
{
    static constexpr std::array<std::string_view, 4> kMainTypes = {
        "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml",
        "application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml",
        "application/vnd.ms-word.document.macroEnabled.main+xml",
        "application/vnd.ms-word.template.macroEnabledTemplate.main+xml",
    };
    return std::find(kMainTypes.begin(), kMainTypes.end(), contentType) != kMainTypes.end();
}

} // namespace engine::ooxml
