// Telling, without building a tree, that a part's text is XML the parser loads.
#pragma once

#include <string_view>

namespace engine::ooxml {

// True when text is well-formed XML in the plain form Word writes: an optional XML declaration, one root
// element and nothing but whitespace around it; elements and attributes with ASCII names, values in quotes
// without '<', whitespace between attributes; no comment, CDATA section, processing instruction, document type
// or byte order mark. The parser loads all such text that holds no NUL byte (which the character check refuses
// before). False says nothing: the text may still be well-formed.
bool IsPlainWellFormedXml(std::string_view text);

} // namespace engine::ooxml
