// The relationships of a package or of one part, with targets resolved to part names.
#include "engine/ooxml/Relationships.h"

#include "engine/Basics.h"
#include "engine/ooxml/Namespaces.h"

#include <algorithm>

namespace engine::ooxml {

namespace {

// The two bases a relationship type may start with; IsType accepts a type only when one of them is
// followed directly by the suffix.
constexpr std::string_view kTransitionalBase = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
constexpr std::string_view kStrictBase = "http://purl.oclc.org/ooxml/officeDocument/relationships/";

} // namespace

// A length check plus prefix and suffix tests leaves no room between base and suffix: with suffix
// "header", ".../relationships/header" matches, but ".../relationships/myheader" and a type under
// any other base do not. An empty type never matches because both bases are non-empty.
bool IsType(const Relationship& relationship, std::string_view suffix)
{
    const std::string_view type = relationship.type;
    for (std::string_view base : {kTransitionalBase, kStrictBase})
        if (type.size() == base.size() + suffix.size() && type.starts_with(base) && type.ends_with(suffix))
            return true;
    return false;
}

// The part name is split at its last slash, and "_rels/" goes between the folder and the file
// name, with ".rels" appended. A name without a slash, "" included, has an empty folder.
std::string RelationshipsPartOf(const std::string& part)
{
    const auto slash = part.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : part.substr(0, slash + 1);
    const std::string file = slash == std::string::npos ? part : part.substr(slash + 1);
    return folder + "_rels/" + file + ".rels";
}

// A target starting with "/" is read from the package root with that slash dropped. Any other
// target is appended to the source part's folder: everything up to and including its last slash,
// or nothing for a name without one, such as the package's "".
std::string ResolveTarget(const std::string& sourcePart, std::string_view target)
{
    std::string joined;
    if (target.starts_with("/")) {
        joined = std::string(target.substr(1));
    } else {
        const auto slash = sourcePart.rfind('/');
        joined = (slash == std::string::npos ? std::string() : sourcePart.substr(0, slash + 1)) + std::string(target);
    }
    // Segments are normalised: ".." drops the one before it and is ignored at the top, while empty
    // segments and "." vanish. For example, source "word/document.xml" with target
    // "../media/./a.png" joins to "word/../media/./a.png" and resolves to "media/a.png". The
    // result never starts or ends with "/".
    std::vector<std::string> segments;
    std::size_t start = 0;
    // The "<=" makes sure the text after the last slash is read as a segment. When no slash
    // remains, find gives npos and min clamps it to size; start then moves past size and the loop
    // ends.
    while (start <= joined.size()) {
        const auto end = std::min(joined.find('/', start), joined.size());
        const std::string segment = joined.substr(start, end - start);
        if (segment == "..") {
            if (!segments.empty())
                segments.pop_back();
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
        start = end + 1;
    }
    std::string resolved;
    for (const auto& segment : segments)
        resolved += (resolved.empty() ? "" : "/") + segment;
    return resolved;
}

// Children that are not Relationship elements are skipped. Document order is kept. Duplicate Ids
// are not checked, so FindById finds the first of them. External targets stay verbatim, and
// internal ones are resolved so they compare as part names.
std::vector<Relationship> ReadRelationships(pugi::xml_node root, const std::string& sourcePart,
                                            const std::string& where)
{
    std::vector<Relationship> relationships;
    for (pugi::xml_node node = root.first_child(); node; node = node.next_sibling()) {
        if (node.type() != pugi::node_element || LocalName(node.name()) != "Relationship")
            continue;
        Relationship relationship;
        relationship.id = node.attribute("Id").value();
        relationship.type = node.attribute("Type").value();
        relationship.external = std::string_view(node.attribute("TargetMode").value()) == "External";
        const std::string_view target = node.attribute("Target").value();
        // The Id is checked first, so the message names the Id when both attributes are missing.
        if (relationship.id.empty() || target.empty())
            throw Error(where + " has a relationship without " + (relationship.id.empty() ? "an Id" : "a Target") +
                        "; the package is damaged.");
        relationship.target = relationship.external ? std::string(target) : ResolveTarget(sourcePart, target);
        relationships.push_back(std::move(relationship));
    }
    return relationships;
}

// Matches are collected first and removed only after the walk, because removing the current node
// during the walk would break next_sibling. External relationships are skipped since their targets
// are not part names. Each target is compared with the given parts through EqualNoCase.
bool RemoveRelationshipsTo(pugi::xml_node root, const std::string& sourcePart, const std::set<std::string>& parts)
{
    std::vector<pugi::xml_node> doomed;
    for (pugi::xml_node node = root.first_child(); node; node = node.next_sibling()) {
        if (node.type() != pugi::node_element || LocalName(node.name()) != "Relationship" ||
            std::string_view(node.attribute("TargetMode").value()) == "External")
            continue;
        const std::string target = ResolveTarget(sourcePart, node.attribute("Target").value());
        if (std::any_of(parts.begin(), parts.end(), [&](const std::string& part) { return EqualNoCase(target, part); }))
            doomed.push_back(node);
    }
    for (const auto node : doomed)
        root.remove_child(node);
    return !doomed.empty();
}

// This is a linear scan that returns the first equal id, or nullptr. The pointer points into the
// vector and stays valid only while the vector is unchanged.
const Relationship* FindById(const std::vector<Relationship>& relationships, std::string_view id)
{
    for (const auto& relationship : relationships)
        if (relationship.id == id)
            return &relationship;
    return nullptr;
}

// External relationships are passed over, so the result is the first internal match in document
// order even when an external one of that type comes earlier.
const Relationship* FindByType(const std::vector<Relationship>& relationships, std::string_view suffix)
{
    for (const auto& relationship : relationships)
        if (!relationship.external && IsType(relationship, suffix))
            return &relationship;
    return nullptr;
}

} // namespace engine::ooxml
