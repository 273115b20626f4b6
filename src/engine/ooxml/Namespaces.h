// Element names by namespace, whatever prefix a producer chose.
#pragma once

#include <pugixml.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace engine::ooxml {

inline constexpr std::string_view kWordNamespace = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
inline constexpr std::string_view kWordStrictNamespace = "http://purl.oclc.org/ooxml/wordprocessingml/main";
inline constexpr std::string_view kRelationshipsNamespace =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr std::string_view kRelationshipsStrictNamespace =
    "http://purl.oclc.org/ooxml/officeDocument/relationships";

// The namespace bound to prefix ("" for the default namespace) in scope at element, by the declarations on
// it and its ancestors; nothing when unbound. Climbs the tree: for lookups that are few or near the root.
std::optional<std::string_view> NamespaceInScope(pugi::xml_node element, std::string_view prefix);

// The attribute local in namespace uri of element, whatever prefix binds it there; a null attribute if none.
pugi::xml_attribute AttributeIn(pugi::xml_node element, std::string_view uri, std::string_view local);

// The local part of a qualified name: "w:p" -> "p".
std::string_view LocalName(std::string_view qualifiedName);

// Compares ASCII text without regard to case, as part names are compared.
bool EqualNoCase(std::string_view a, std::string_view b);

// Declares on root every namespace prefix that is declared only below it, when the part binds that prefix
// to one namespace throughout, and drops the copies below that root now makes redundant. Elements the passes
// unwrap or join then never take a declaration their content needs with them. Linear in the tree's size.
void DeclareOnRoot(pugi::xml_node root);

// Before node moves out from under upTo (an ancestor that is going away, or that node leaves): copies onto
// node the declarations of its ancestors up to and including upTo, the nearest first, unless node declares
// that prefix itself. Declarations DeclareOnRoot could not move to the root stay in force this way.
void CarryDeclarations(pugi::xml_node node, pugi::xml_node upTo);

// Empty when the tree under root is namespace-well-formed: every element and attribute name a qualified
// name whose prefix is bound in scope, no two attributes of an element with the same name or namespace and
// local name, the prefixes xml and xmlns used as reserved. Otherwise what is wrong. Linear in the tree's size.
std::string NamespaceFault(pugi::xml_node root);

} // namespace engine::ooxml
