// Whether a saved package still hangs together: relationships and content types against its entries.
#include "support/PackageCheck.h"

#include "support/DocxBuilder.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string_view>

namespace testsupport {

namespace {

// Lower-cases byte by byte; the cast to unsigned char keeps bytes above 0x7F from reaching
// std::tolower as negative values.
std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Strips a namespace prefix, so an "Override" element matches whatever prefix the content-types
// part uses; a name with no colon comes back whole.
std::string_view Local(std::string_view name)
{
    const auto colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

} // namespace

std::set<std::string> PackageStructureProblems(const std::string& packagePath)
{
    namespace fs = std::filesystem;
    // Entry names are lower-cased once here, and every name looked up below is lower-cased too, so
    // "Word/Document.xml" matches "word/document.xml".
    std::set<std::string> entries;
    for (const auto& name : PackageEntryNames(packagePath))
        entries.insert(Lower(name));
    std::set<std::string> problems;
    for (const auto& name : PackageEntryNames(packagePath)) {
        const bool types = name == "[Content_Types].xml";
        // Only the content-types part and relationship parts are read; every other entry is
        // skipped.
        if (!types && !name.ends_with(".rels"))
            continue;
        pugi::xml_document document;
        const std::string text = ReadPackagePart(packagePath, name);
        if (!document.load_buffer(text.data(), text.size())) {
            problems.insert(name + " does not parse");
            continue;
        }
        if (types) {
            // PartName carries a leading slash, as in "/word/document.xml", which substr(1) drops
            // before the lookup.
            for (const auto node : document.document_element().children())
                if (Local(node.name()) == "Override" &&
                    !entries.contains(Lower(std::string(node.attribute("PartName").value()).substr(1))))
                    problems.insert(name + " overrides " + node.attribute("PartName").value());
            continue;
        }
        // "word/_rels/document.xml.rels" describes "word/document.xml"; targets are relative to "word/".
        const auto relsFolder = name.rfind("_rels/");
        // Drops "_rels/" (6 characters) and ".rels" (5), hence 11: for
        // "word/_rels/document.xml.rels" relsFolder is 5 and the size 28, giving "word/" plus the
        // 12 characters from offset 11, "document.xml"; "_rels/.rels" gives an empty source, which
        // is not checked.
        const std::string source =
            name.substr(0, relsFolder) + name.substr(relsFolder + 6, name.size() - relsFolder - 11);
        if (!source.empty() && !source.ends_with("/") && !entries.contains(Lower(source)))
            problems.insert(name + " describes the missing part " + source);
        const fs::path base(name.substr(0, relsFolder));
        for (const auto relationship : document.document_element().children()) {
            // Targets marked External point outside the package, so no entry is expected for them.
            if (std::string_view(relationship.attribute("TargetMode").value()) == "External")
                continue;
            const std::string target = relationship.attribute("Target").value();
            // A leading slash makes the target package-absolute; otherwise it is joined to the
            // source's folder and normalised, so "../customXml/item1.xml" from "word/" becomes
            // "customXml/item1.xml".
            const auto resolved =
                target.starts_with("/") ? fs::path(target.substr(1)) : (base / target).lexically_normal();
            if (!entries.contains(Lower(resolved.generic_string())))
                problems.insert(name + " -> " + target);
        }
    }
    return problems;
}

} // namespace testsupport
