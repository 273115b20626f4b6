// The shared corpus end to end through the word-processor object model: open, accept or reject every
// story, save, then check the saved package.
#include "CorpusFiles.h"
#include "EngineRun.h"
#include "engine/ooxml/RevisionCatalogue.h"
#include "support/TempDir.h"
#include "support/XmlNamespaceCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;

std::string Lower(std::string text)
{
    // Casting through unsigned char keeps std::tolower defined for bytes above 127; lowering both
    // sides makes the target lookup ignore case.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Internal relationship targets that name no part of the package ("source -> target").
std::set<std::string> MissingTargets(const std::map<std::string, std::string>& parts,
                                     const std::set<std::string>& entries)
{
    std::set<std::string> missing;
    for (const auto& [name, text] : parts) {
        if (!name.ends_with(".rels"))
            continue;
        // "word/_rels/document.xml.rels" describes "word/document.xml"; targets are relative to "word/".
        const auto relsFolder = name.rfind("_rels/");
        // For the package-level "_rels/.rels" the base is empty; a name without "_rels/" makes
        // rfind return npos, so substr keeps the whole name.
        const auto base = fs::path(name.substr(0, relsFolder));
        pugi::xml_document document;
        corpus::LoadXml(document, text);
        // Each child of the root element is one relationship; targets marked External are not
        // parts and are skipped.
        for (const auto relationship : document.first_child().children()) {
            if (std::string_view(relationship.attribute("TargetMode").value()) == "External")
                continue;
            std::string target = relationship.attribute("Target").value();
            // A leading '/' makes the target package-absolute; otherwise it is joined to the base
            // and normalised, so base "word/" and "../customXml/item1.xml" resolve to
            // "customXml/item1.xml".
            const auto resolved =
                target.starts_with("/") ? fs::path(target.substr(1)) : (base / target).lexically_normal();
            if (!entries.contains(Lower(resolved.generic_string())))
                missing.insert(name + " -> " + target);
        }
    }
    return missing;
}

std::set<std::string> EntryNames(const std::map<std::string, std::string>& parts, const fs::path& package)
{
    // XML part names and every entry name are merged and lowered, so images and other non-XML
    // targets count as present.
    std::set<std::string> names;
    for (const auto& [name, text] : parts)
        names.insert(Lower(name));
    for (const auto& name : corpus::ListEntries(package))
        names.insert(Lower(name));
    return names;
}

// Empty when the saved package passes every check, otherwise what is wrong.
std::string Check(const fs::path& input, const fs::path& output, bool accept)
{
    const auto before = corpus::ReadXmlParts(input);
    const auto after = corpus::ReadXmlParts(output);
    // Only the saved package must be readable; an unreadable input just yields no parts before the
    // action.
    if (after.empty())
        return "the saved package cannot be read";
    // Every XML part must pass the namespace check and, outside word/glossary/, hold no revision
    // elements; the first failure is returned.
    for (const auto& [name, text] : after) {
        if (const auto problem = testsupport::NamespaceProblem(text); !problem.empty())
            return name + " is not namespace-well-formed: " + problem;
        pugi::xml_document document;
        corpus::LoadXml(document, text);
        if (!name.starts_with("word/glossary/") && engine::ooxml::CountRevisionElements(document) != 0)
            return name + " still holds tracked changes";
    }
    // Only targets missing after saving but not before fail, so a package that arrived with broken
    // links is not blamed; entries compare as "source -> target" strings.
    const auto missingBefore = MissingTargets(before, EntryNames(before, input));
    for (const auto& missing : MissingTargets(after, EntryNames(after, output)))
        if (!missingBefore.contains(missing))
            return "relationship target missing: " + missing;
    const auto word = input.parent_path() / (input.stem().string() + (accept ? "-Accepted" : "-Rejected") + ".docx");
    // Without a Word reference beside the input, the structural checks are the whole verdict.
    if (!fs::exists(word))
        return {};
    const auto wordParts = corpus::ReadXmlParts(word);
    std::map<std::string, pugi::xml_document> documents;
    std::map<std::string, pugi::xml_node> stories;
    const auto mainName = corpus::MainPartName(after);
    const auto wordMainName = corpus::MainPartName(wordParts);
    for (const auto& [name, text] : after) {
        // A story is the main part or any part directly in "word/" (no '/' from position 5 on)
        // other than .rels, styles and numbering: "word/footnotes.xml" qualifies,
        // "word/theme/theme1.xml" does not.
        const bool story = name == mainName || (name.starts_with("word/") && !name.ends_with(".rels") &&
                                                name.find('/', 5) == std::string::npos &&
                                                !name.ends_with("styles.xml") && !name.ends_with("numbering.xml"));
        // Parts that fail to load are left out of the comparison; the main part is keyed by the
        // reference's main part name.
        if (story && corpus::LoadXml(documents[name], text))
            stories[name == mainName ? wordMainName : name] = documents[name];
    }
    if (const auto difference = corpus::CompareStories(stories, wordParts); !difference.empty())
        return "paragraph texts differ from the reference: " + difference;
    return {};
}

TEST(CorpusEndToEnd, EveryPackageThroughTheObjectModel)
{
    const auto folder = corpus::CorpusFolder();
    if (!folder)
        GTEST_SKIP() << "the shared corpus (../shared/corpus beside the source tree) is absent";
    const auto known = corpus::ReadKnownDifferences();
    testsupport::TempDir temp;
    // Index 0 counts accept runs and index 1 reject runs; skipped counts runs of both actions.
    int processed[2] = {}, passed[2] = {}, skipped = 0;
    for (const auto& relpath : corpus::PackagesWithRevisions(*folder)) {
        const auto input = *folder / relpath;
        for (const bool accept : {true, false}) {
            const std::string key = relpath + (accept ? "\taccept" : "\treject");
            // Each action writes to its own subfolder, so the accepted and rejected saves of one
            // package never share a path.
            const auto output = temp.path() / (accept ? "accepted" : "rejected") / input.filename();
            fs::create_directories(output.parent_path());
            std::string problem;
            // Any std::exception from the engine or the checks becomes this run's problem instead
            // of ending the test.
            try {
                if (corpus::AcceptOrRejectAll(input, output, accept) == corpus::EngineRun::PasswordProtected) {
                    ++skipped; // protected with a password: the program skips such documents
                    continue;
                }
                problem = Check(input, output, accept);
            } catch (const std::exception& error) {
                problem = std::string("failed: ") + error.what();
            }
            // Skipped runs count in neither processed nor passed.
            ++processed[accept ? 0 : 1];
            passed[accept ? 0 : 1] += problem.empty();
            std::cout << (problem.empty() ? "ok      " : "DIFFERS ") << key << (problem.empty() ? "" : "\t") << problem
                      << "\n";
            // Only differences missing from known-differences.txt fail the test; listed ones are
            // just printed.
            if (!problem.empty() && !known.contains(key))
                ADD_FAILURE() << "new difference: " << key << ": " << problem;
        }
    }
    std::cout << "end to end: accept " << passed[0] << " of " << processed[0] << " pass, reject " << passed[1] << " of "
              << processed[1] << " pass, " << skipped << " runs skipped as password-protected\n";
}

} // namespace
