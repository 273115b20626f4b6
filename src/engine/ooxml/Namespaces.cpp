// Element names by namespace, whatever prefix a producer chose.
#include "engine/ooxml/Namespaces.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace engine::ooxml {

std::string_view LocalName(std::string_view qualifiedName)
{
    const auto colon = qualifiedName.find(':');
    return colon == std::string_view::npos ? qualifiedName : qualifiedName.substr(colon + 1);
}

bool EqualNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::optional<std::string> PrefixOf(pugi::xml_node root, std::string_view uri)
{
    for (pugi::xml_attribute attribute = root.first_attribute(); attribute; attribute = attribute.next_attribute()) {
        const std::string_view name = attribute.name();
        if (attribute.value() != uri)
            continue;
        if (name == "xmlns")
            return std::string();
        if (name.starts_with("xmlns:"))
            return std::string(name.substr(6)) + ":";
    }
    return std::nullopt;
}

Prefixes::Prefixes(pugi::xml_node root)
{
    for (pugi::xml_attribute attribute = root.first_attribute(); attribute; attribute = attribute.next_attribute()) {
        const std::string_view name = attribute.name();
        const std::string_view value = attribute.value();
        std::string prefix;
        if (name == "xmlns")
            prefix = "";
        else if (name.starts_with("xmlns:"))
            prefix = std::string(name.substr(6)) + ":";
        else
            continue;
        if (value == kWordNamespace || value == kWordStrictNamespace)
            m_w = prefix;
        else if (value == kRelationshipsNamespace || value == kRelationshipsStrictNamespace)
            m_r = prefix;
    }
}

} // namespace engine::ooxml
