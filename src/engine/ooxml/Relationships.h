// The relationships of a package or of one part, with targets resolved to part names.
#pragma once

#include <pugixml.hpp>

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace engine::ooxml {

struct Relationship
{
    std::string id;
    std::string type;
    std::string target; // part name without leading slash, or the raw target when external
    bool external = false;
};

// Relationship type suffixes under the officeDocument relationships base (Transitional or Strict).
inline constexpr std::string_view kOfficeDocument = "officeDocument";
inline constexpr std::string_view kHeader = "header";
inline constexpr std::string_view kFooter = "footer";
inline constexpr std::string_view kFootnotes = "footnotes";
inline constexpr std::string_view kEndnotes = "endnotes";
inline constexpr std::string_view kComments = "comments";
inline constexpr std::string_view kSettings = "settings";
inline constexpr std::string_view kStyles = "styles";
inline constexpr std::string_view kNumbering = "numbering";
// Relationship types of the comment extension parts, in full.
inline constexpr std::string_view kCommentsExtended =
    "http://schemas.microsoft.com/office/2011/relationships/commentsExtended";
inline constexpr std::string_view kCommentsIds =
    "http://schemas.microsoft.com/office/2016/09/relationships/commentsIds";
inline constexpr std::string_view kCommentsExtensible =
    "http://schemas.microsoft.com/office/2018/08/relationships/commentsExtensible";
inline constexpr std::string_view kPeople = "http://schemas.microsoft.com/office/2011/relationships/people";

// True when type is the officeDocument relationship type with this suffix, in either flavour.
bool IsType(const Relationship& relationship, std::string_view suffix);

// The rels part of a part: "word/document.xml" -> "word/_rels/document.xml.rels", "" -> "_rels/.rels".
std::string RelationshipsPartOf(const std::string& part);

// Resolves target against the folder of source part ("" for the package).
std::string ResolveTarget(const std::string& sourcePart, std::string_view target);

// Reads the Relationship elements of a parsed rels part; throws engine::Error (naming where) when one
// lacks its Id or Target.
std::vector<Relationship> ReadRelationships(pugi::xml_node root, const std::string& sourcePart,
                                            const std::string& where);

// Removes from a parsed rels part of sourcePart the internal relationships whose target is one of parts;
// true when any went.
bool RemoveRelationshipsTo(pugi::xml_node root, const std::string& sourcePart, const std::set<std::string>& parts);

// The relationship with this id.
const Relationship* FindById(const std::vector<Relationship>& relationships, std::string_view id);
// The first internal relationship of this type.
const Relationship* FindByType(const std::vector<Relationship>& relationships, std::string_view suffix);

} // namespace engine::ooxml
