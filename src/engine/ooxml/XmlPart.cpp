// Parsing a package part into a tree that serializes back to what was read.
#include "engine/ooxml/XmlPart.h"

#include "engine/Basics.h"
#include "engine/ooxml/Namespaces.h"
#include "engine/ooxml/RevisionCatalogue.h"
#include "engine/package/FormatDetection.h"

#include <new>
#include <string_view>

namespace engine::ooxml {

namespace {

constexpr unsigned kParseFlags = pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_declaration |
                                 pugi::parse_doctype | pugi::parse_pi | pugi::parse_comments;

// The line break Word writes after the declaration lies outside any element, where the parser drops it;
// it is read off the text before parsing and put back as a text node at document level.
std::string lineBreakAfterDeclaration(std::string_view xml)
{
    const auto end = xml.find("?>");
    if (end == std::string_view::npos)
        return {};
    const auto start = end + 2;
    const auto stop = xml.find_first_not_of(" \t\r\n", start);
    if (stop == std::string_view::npos || stop == start || xml[stop] != '<')
        return {};
    return std::string(xml.substr(start, stop - start));
}

void keepLineBreakAfterDeclaration(pugi::xml_document& document, const std::string& lineBreak)
{
    if (lineBreak.empty() || document.first_child().type() != pugi::node_declaration)
        return;
    document.insert_child_after(pugi::node_pcdata, document.first_child()).set_value(lineBreak.c_str());
}

} // namespace

std::unique_ptr<pugi::xml_document> ParsePart(const package::PackageReader& package, const std::string& part,
                                              std::uint64_t maxBytes, bool* mayHoldRevisions)
{
    const std::string where = package::Quoted(package.path()) + ", part /" + part;
    // The entry is unpacked straight into the buffer the parser then owns and parses in place, so a large
    // part is never held twice.
    const auto release = pugi::get_memory_deallocation_function();
    std::unique_ptr<void, decltype(release)> buffer(nullptr, release);
    std::size_t size = 0;
    package.read(part, maxBytes, [&](std::size_t declared) {
        buffer.reset(pugi::get_memory_allocation_function()(declared == 0 ? 1 : declared));
        if (!buffer)
            throw std::bad_alloc();
        size = declared;
        return static_cast<char*>(buffer.get());
    });
    const std::string_view text(static_cast<const char*>(buffer.get()), size);
    const std::string lineBreak = lineBreakAfterDeclaration(text);
    // Parsing in place overwrites the text, so it is looked at first.
    if (mayHoldRevisions != nullptr)
        *mayHoldRevisions = MayHoldRevisionElements(text);
    auto document = std::make_unique<pugi::xml_document>();
    const pugi::xml_parse_result result =
        document->load_buffer_inplace_own(buffer.release(), size, kParseFlags, pugi::encoding_auto);
    if (!result)
        throw Error(where + " holds broken XML: " + result.description() + " at byte offset " +
                    std::to_string(result.offset) + ".");
    // Entity declarations are never expanded; a part that carries one is not a part Word wrote.
    for (pugi::xml_node child = document->first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_doctype)
            throw Error(where + " contains a document type declaration (DOCTYPE), which document parts never "
                                "have; it is not processed.");
    if (!document->document_element())
        throw Error(where + " holds no XML element.");
    keepLineBreakAfterDeclaration(*document, lineBreak);
    return document;
}

void SerializePart(pugi::xml_document& document, pugi::xml_writer& writer)
{
    // The tree is written as UTF-8, whatever the part was read in.
    const pugi::xml_node declaration = document.first_child();
    pugi::xml_attribute encoding = declaration.attribute("encoding");
    if (declaration.type() == pugi::node_declaration && encoding && !EqualNoCase(encoding.value(), "UTF-8"))
        encoding.set_value("UTF-8");
    document.save(writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
}

} // namespace engine::ooxml
