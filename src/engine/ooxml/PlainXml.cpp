// Telling, without building a tree, that a part's text is XML the parser loads.
#include "engine/ooxml/PlainXml.h"

namespace engine::ooxml {

bool IsPlainWellFormedXml(std::string_view text)
{
    return ForEachTagOfPlainXml(
        text, [](const TagName&, const TagName*, const TagContents*) { return true; }, [](const char*) { return true; },
        [](std::string_view, std::string_view) { return true; });
}

} // namespace engine::ooxml
