// Parsing a package part into a tree that serializes back to what was read.
#pragma once

#include "engine/package/PackageReader.h"

#include <pugixml.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace engine::ooxml {

// What the text of a part tells before it is parsed, which is cheaper than searching the tree afterwards
// (see MayHoldRevisionElements and MayRebindNamespacesBelowRoot).
struct PartText
{
    bool mayHoldRevisions = true;
    bool mayRebindBelowRoot = true;
    // When set, given the text as UTF-8 just before it is parsed (not text in UTF-16 or UTF-32), in place of
    // looking for tracked changes in it. True when the text told the reader all it needs of the part and the
    // reader found it plain well-formed XML, which the parser loads (IsPlainWellFormedXml): then the part is
    // not parsed, and mayRebindBelowRoot is not worked out.
    std::function<bool(std::string_view utf8)> read;
};

// Frees a parsed part's tree and then the text the tree was parsed in, in that order. The text was allocated
// first and lies below the tree's pages: freed last, it joins the heap's free top once the pages have, and a
// large part does not make the allocator hand the heap back to the system for the next document to fault in.
class TreeThenText
{
public:
    explicit TreeThenText(void* text = nullptr) : m_text(text) {}
    void operator()(pugi::xml_document* tree) const;
    void* text() const { return m_text; }

private:
    void* m_text;
};
using PartTree = std::unique_ptr<pugi::xml_document, TreeThenText>;

// Unpacks and parses the XML of one part of at most maxBytes, keeping declaration, whitespace text,
// comments and processing instructions; throws engine::Error naming file and part for a damaged entry,
// broken XML or a DOCTYPE. When text is given, it is filled from the text before parsing; no tree is returned
// when its reader needs none (see PartText::read). A part that does not fit in the memory available is refused
// with its size.
PartTree ParsePart(const package::PackageReader& package, const std::string& part, std::uint64_t maxBytes,
                   PartText* text = nullptr);

// "where is too large to clean in the memory available (12.3 MB)." for a part of size bytes.
std::string TooLargeForMemory(const std::string& where, std::uint64_t size);

// Writes the tree to writer as UTF-8 bytes: no indentation added, the original declaration kept (its
// encoding set to UTF-8).
void SerializePart(pugi::xml_document& document, pugi::xml_writer& writer);

} // namespace engine::ooxml
