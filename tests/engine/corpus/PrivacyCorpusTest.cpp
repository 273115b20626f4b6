// The shared corpus made safe to send: every package with tracked changes or comments accepted with
// comments and personal information removed, then searched for what must not leave the house, and
// cleaned a second time to see that nothing changes.
#include "CorpusFiles.h"
#include "engine/Engine.h"
#include "support/PackageCheck.h"
#include "support/TempDir.h"
#include "support/XmlNamespaceCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <set>
#include <string_view>

namespace {

namespace fs = std::filesystem;

// The main WordprocessingML namespace in its transitional and strict forms; an element or
// attribute counts as Word's only when it resolves to one of these two.
constexpr std::string_view kWord = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr std::string_view kWordStrict = "http://purl.oclc.org/ooxml/wordprocessingml/main";
// Dublin Core and core-properties namespaces; Leftover pairs them with creator and lastModifiedBy
// respectively.
constexpr std::string_view kDublinCore = "http://purl.org/dc/elements/1.1/";
constexpr std::string_view kCore = "http://schemas.openxmlformats.org/package/2006/metadata/core-properties";
// The extended-properties namespace, transitional and strict, where Leftover looks for Company and
// Manager.
constexpr std::string_view kApp = "http://schemas.openxmlformats.org/officeDocument/2006/extended-properties";
constexpr std::string_view kAppStrict = "http://purl.oclc.org/ooxml/officeDocument/extendedProperties";

// The namespace prefix is bound to at node, by the declarations on it and its ancestors.
std::string_view NamespaceAt(pugi::xml_node node, std::string_view prefix)
{
    // An empty prefix means the default namespace, declared by a bare xmlns attribute.
    const std::string attribute = prefix.empty() ? "xmlns" : "xmlns:" + std::string(prefix);
    // The walk starts at node and climbs, so the nearest declaration wins; the returned view
    // points into the document and is valid only while that document lives.
    for (; node; node = node.parent())
        if (const auto declaration = node.attribute(attribute.c_str()))
            return declaration.value();
    // An empty view means the prefix is declared nowhere on the path to the root.
    return {};
}

// A resolved name as namespace and local part; both fields are views into the qualified name or
// the document, not owned text.
struct Name
{
    std::string_view ns, local;
};

// Splits qualified at its first colon, e.g. "w:author" into prefix "w" and local "author", and
// looks the prefix up from element.
Name Resolve(pugi::xml_node element, std::string_view qualified, bool attribute)
{
    const auto colon = qualified.find(':');
    const std::string_view prefix = colon == std::string_view::npos ? std::string_view() : qualified.substr(0, colon);
    const std::string_view local = colon == std::string_view::npos ? qualified : qualified.substr(colon + 1);
    // Under XML namespace rules an unprefixed attribute is in no namespace, unlike an unprefixed
    // element, which takes the default one; so a bare author attribute never counts as Word's.
    if (attribute && prefix.empty())
        return {{}, local};
    return {NamespaceAt(element, prefix), local};
}

bool IsWord(std::string_view ns)
{
    return ns == kWord || ns == kWordStrict;
}

// What of people and comments one part still holds; empty when nothing.
std::string Leftover(const std::string& part, const std::string& text)
{
    // Local names of Word's comment elements; a match counts only once the element's namespace
    // resolves to Word's.
    static const std::set<std::string_view> kWordElements{"comment", "commentRangeStart", "commentRangeEnd",
                                                          "commentReference"};
    pugi::xml_document document;
    // A part that does not parse is reported as a problem in its own right, since nothing in it
    // can be searched.
    if (!corpus::LoadXml(document, text))
        return part + " does not parse";
    std::string found;
    // Keeps only the first finding, so the result names at most one problem per part.
    auto note = [&](const std::string& what) {
        if (found.empty())
            found = part + ": " + what;
    };
    for (const auto& xpath : document.select_nodes("//*")) {
        const pugi::xml_node element = xpath.node();
        const std::string_view qualified = element.name();
        // With no colon, find returns npos and npos + 1 wraps to 0, so "Company" stays whole while
        // "w:comment" becomes "comment".
        const auto local = qualified.substr(qualified.find(':') + 1);
        // A cheap filter on the local name first; namespaces are resolved only for candidates, so
        // a same-named element in another namespace passes.
        if (kWordElements.contains(local) || local == "creator" || local == "lastModifiedBy" || local == "Company" ||
            local == "Manager") {
            const Name name = Resolve(element, qualified, false);
            if (IsWord(name.ns) && kWordElements.contains(name.local))
                note("w:" + std::string(name.local));
            const bool personal = (name.ns == kDublinCore && name.local == "creator") ||
                                  (name.ns == kCore && name.local == "lastModifiedBy");
            // creator and lastModifiedBy count only when they hold text; an empty element is
            // allowed.
            if (personal && !std::string_view(element.child_value()).empty())
                note(std::string(name.local) + " holds \"" + element.child_value() + "\"");
            // Company and Manager count as soon as the element exists, even when it is empty.
            if ((name.ns == kApp || name.ns == kAppStrict) && (name.local == "Company" || name.local == "Manager"))
                note(std::string(name.local));
        }
        for (const auto attribute : element.attributes()) {
            const std::string_view attributeName = attribute.name();
            // Filters on the raw name, so "w:author" and "w:initials" go on to namespace
            // resolution and other attributes are skipped.
            if (!attributeName.ends_with("author") && !attributeName.ends_with("initials"))
                continue;
            const Name name = Resolve(element, attributeName, true);
            if (IsWord(name.ns) && (name.local == "author" || name.local == "initials"))
                note("w:" + std::string(name.local) + "=\"" + attribute.value() + "\"");
        }
    }
    return found;
}

// The packages with tracked changes, and those with a comments part.
std::vector<std::string> PackagesToSend(const fs::path& folder)
{
    // Only these word-processing extensions are cleaned; manifest entries with any status other
    // than "ok" are left out.
    static const std::set<std::string> extensions{".docx", ".docm", ".dotx", ".dotm"};
    std::vector<std::string> packages;
    for (const auto& entry : corpus::ReadManifest(folder)) {
        if (entry.status != "ok" || !extensions.contains(entry.ext))
            continue;
        const auto entries = corpus::ListEntries(folder / entry.relpath);
        // A package qualifies through the manifest's revisions flag or through any entry whose
        // name ends in comments.xml; order follows the manifest.
        if (entry.hasRevisions || std::any_of(entries.begin(), entries.end(),
                                              [](const std::string& name) { return name.ends_with("comments.xml"); }))
            packages.push_back(entry.relpath);
    }
    return packages;
}

std::string Check(const fs::path& input, const fs::path& output)
{
    // The checks run in order and the first problem found is returned; an empty result means the
    // output passed all three.
    if (const auto problem = testsupport::PackageNamespaceProblem(output.string()); !problem.empty())
        return "not namespace-well-formed: " + problem;
    // Structure problems already present in the input are tolerated; only those the clean
    // introduced fail.
    const auto before = testsupport::PackageStructureProblems(input.string());
    for (const auto& problem : testsupport::PackageStructureProblems(output.string()))
        if (!before.contains(problem))
            return "package structure: " + problem;
    // Every XML part of the output is searched; the first part with a leftover ends the check.
    for (const auto& [part, text] : corpus::ReadXmlParts(output))
        if (const auto left = Leftover(part, text); !left.empty())
            return left;
    return {};
}

TEST(CorpusPrivacy, AcceptedWithCommentsAndPersonalInformationRemoved)
{
    const auto folder = corpus::CorpusFolder();
    if (!folder)
        GTEST_SKIP() << "the shared corpus (../shared/corpus beside the source tree) is absent";
    testsupport::TempDir temp;
    // processed counts every package not skipped, failed ones included; skipped packages stay out
    // of the pass ratio.
    int processed = 0, passed = 0, skipped = 0;
    for (const auto& relpath : PackagesToSend(*folder)) {
        const auto input = *folder / relpath;
        const auto output = temp.path() / input.filename();
        std::string problem;
        try {
            auto document = engine::Document::open(input.string());
            // Thanks to the short-circuit the lambda runs only for protected documents, and yields
            // true only when unprotect throws engine::Error; a successfully unprotected document
            // goes on to be cleaned.
            if (document.protection() != engine::Protection::None && [&] {
                    try {
                        document.unprotect();
                        return false;
                    } catch (const engine::Error&) {
                        return true;
                    }
                }()) {
                ++skipped; // protected with a password: the program skips such documents
                continue;
            }
            // The same options serve both cleans, so the second run tests that they leave nothing
            // more to change.
            const engine::CleanOptions options{
                .mode = engine::Mode::Accept, .removeComments = true, .removePersonalInfo = true};
            document.clean(options);
            document.save(output.string());
            problem = Check(input, output);
            // Cleaning the copy again changes nothing.
            const auto again = temp.path() / "again.docx";
            // The copy is reopened from the saved file, so the second clean sees exactly what was
            // written; again.docx is overwritten for each package.
            auto copy = engine::Document::open(output.string());
            copy.clean(options);
            copy.save(again.string());
            // A first-clean problem is kept rather than replaced; sameness is judged by equal
            // entry lists and equal XML parts.
            if (problem.empty() && (corpus::ListEntries(again) != corpus::ListEntries(output) ||
                                    corpus::ReadXmlParts(again) != corpus::ReadXmlParts(output)))
                problem = "a second clean changes the copy";
        } catch (const std::exception& error) {
            // Any exception becomes a failure of this package only, and the loop carries on with
            // the next one.
            problem = std::string("failed: ") + error.what();
        }
        ++processed;
        // passed rises by one exactly when problem is empty.
        passed += problem.empty();
        if (!problem.empty())
            ADD_FAILURE() << relpath << ": " << problem;
    }
    std::cout << "safe to send: " << passed << " of " << processed << " packages pass, " << skipped
              << " skipped as password-protected\n";
    // Fails when no package qualified or every one was skipped, so an empty run cannot pass
    // silently.
    EXPECT_GT(processed, 0);
}

} // namespace
