// Parsing a package part into a tree that serializes back to what was read.
#include "engine/ooxml/XmlPart.h"

#include "engine/WordAutomation.h"
#include "engine/package/FormatDetection.h"

#include <sstream>

namespace engine::ooxml {

namespace {

constexpr unsigned kParseFlags = pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_declaration |
                                 pugi::parse_doctype | pugi::parse_pi | pugi::parse_comments;

} // namespace

std::unique_ptr<pugi::xml_document> ParsePart(const std::string& xml, const std::string& file, const std::string& part)
{
    const std::string where = package::Quoted(file) + ", part /" + part;
    auto document = std::make_unique<pugi::xml_document>();
    const pugi::xml_parse_result result =
        document->load_buffer(xml.data(), xml.size(), kParseFlags, pugi::encoding_auto);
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
    return document;
}

std::string SerializePart(pugi::xml_document& document)
{
    // The tree is written as UTF-8, whatever the part was read in.
    const pugi::xml_node declaration = document.first_child();
    if (declaration.type() == pugi::node_declaration && declaration.attribute("encoding"))
        declaration.attribute("encoding").set_value("UTF-8");
    std::ostringstream out;
    document.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return out.str();
}

} // namespace engine::ooxml
