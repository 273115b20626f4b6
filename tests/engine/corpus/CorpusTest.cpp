// The shared corpus at the XML level: every story part of every package with tracked changes is
// accepted and rejected, checked for leftovers, and compared with the reference results where present.
#include "CorpusFiles.h"
#include "engine/ooxml/RevisionCatalogue.h"
#include "engine/passes/RevisionPasses.h"
#include "support/XmlNamespaceCheck.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <regex>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using engine::passes::Action;

// Lines "relpath<TAB>accept|reject<TAB>reason"; '#' starts a comment.

bool IsStoryPart(const std::string& name, const std::string& folder)
{
    // std::regex_match must match the whole local name, so "header.xml" and "footer12.xml" qualify
    // while "header1.xml.rels" or "myfootnotes.xml" do not; being static, the pattern is built
    // once for all calls.
    static const std::regex stories(
        R"((header|footer)\d*\.xml|footnotes\.xml|endnotes\.xml|comments\.xml|styles\.xml|numbering\.xml)");
    // Only parts directly inside the main part's folder count: with folder "word/",
    // "word/footer2.xml" passes but "word/glossary/styles.xml" fails the check for a further '/'.
    return name.starts_with(folder) && name.find('/', folder.size()) == std::string::npos &&
           std::regex_match(name.substr(folder.size()), stories);
}

// The result of one package under one action; detail holds the last problem found, or where the
// texts first differ.
struct Outcome
{
    bool clean = true;     // no revision left, every part well-formed
    bool compared = false; // a reference result exists
    bool equal = false;    // paragraph texts equal the reference's
    std::string detail;
};

Outcome Process(const fs::path& package, Action action)
{
    Outcome outcome;
    const auto parts = corpus::ReadXmlParts(package);
    const auto mainName = corpus::MainPartName(parts);
    // Keeps the trailing slash, so "word/document.xml" gives "word/"; a name without '/' makes
    // rfind return npos, and npos + 1 wraps to 0, giving an empty folder.
    const auto folder = mainName.substr(0, mainName.rfind('/') + 1);
    std::map<std::string, pugi::xml_document> documents;
    for (const auto& [name, text] : parts) {
        if (name != mainName && !IsStoryPart(name, folder))
            continue;
        // documents[name] creates the entry before loading; any part that fails to parse ends the
        // package unclean, with nothing applied or compared.
        if (!corpus::LoadXml(documents[name], text)) {
            outcome.clean = false;
            outcome.detail = name + " does not parse";
            return outcome;
        }
    }
    engine::passes::NoteParts noteParts;
    // The map visits parts in name order; footnotes, endnotes and comments take their own slots,
    // and every other loaded part (main text, headers, footers, styles and numbering) becomes a
    // story root.
    for (auto& [name, document] : documents) {
        const auto local = name.substr(folder.size());
        if (local == "footnotes.xml")
            noteParts.footnotes = document;
        else if (local == "endnotes.xml")
            noteParts.endnotes = document;
        else if (local == "comments.xml")
            noteParts.comments = document;
        else
            noteParts.storyRoots.push_back(document);
    }
    // References are collected before ApplyRevisions changes any part and are handed to the orphan
    // removal afterwards, so the removal sees the references as they stood before the action.
    const auto referencesBefore = engine::passes::CollectNoteReferences(noteParts);
    for (auto& [name, document] : documents)
        engine::passes::ApplyRevisions(document, action);
    engine::passes::RemoveOrphanedNotesAndComments(noteParts, referencesBefore);
    for (auto& [name, document] : documents) {
        // Every part is checked even after a failure, so a later problem replaces the detail of an
        // earlier one.
        if (const auto left = engine::ooxml::CountRevisionElements(document); left != 0) {
            outcome.clean = false;
            outcome.detail = name + ": " + std::to_string(left) + " revision elements left";
        }
        std::ostringstream out;
        document.save(out, "", pugi::format_raw);
        if (const auto problem = testsupport::NamespaceProblem(out.str()); !problem.empty()) {
            outcome.clean = false;
            outcome.detail = name + " is not namespace-well-formed after processing: " + problem;
        }
    }
    // The reference sits beside the package: "x/report.docx" under Accept gives
    // "x/report-Accepted.docx", always with a .docx extension.
    const auto word = package.parent_path() /
                      (package.stem().string() + (action == Action::Accept ? "-Accepted" : "-Rejected") + ".docx");
    // Without a clean run, a reference and a loaded main part, compared stays false and the run is
    // judged on cleanliness alone.
    if (!outcome.clean || !fs::exists(word) || !documents.contains(mainName))
        return outcome;
    const auto wordParts = corpus::ReadXmlParts(word);
    const auto wordMainName = corpus::MainPartName(wordParts);
    if (!wordParts.contains(wordMainName))
        return outcome;
    outcome.compared = true;
    // The main text, and every other story part the reference result has too (styles and numbering
    // hold no paragraphs of text).
    std::map<std::string, pugi::xml_node> compared;
    // Our main part is keyed by the reference's main part name, since the two packages may name it
    // differently; the other parts keep their own names.
    for (auto& [name, document] : documents)
        if (!name.ends_with("styles.xml") && !name.ends_with("numbering.xml"))
            compared[name == mainName ? wordMainName : name] = document;
    outcome.detail = corpus::CompareStories(compared, wordParts);
    outcome.equal = outcome.detail.empty();
    return outcome;
}

// Each package runs under both actions; a run differs when it is unclean, or compared and unequal.
// Only differences missing from known-differences.txt fail the test.
TEST(CorpusXml, EveryPackageAcceptsAndRejectsCleanly)
{
    const auto folder = corpus::CorpusFolder();
    if (!folder)
        GTEST_SKIP() << "the shared corpus (../shared/corpus beside the source tree) is absent";
    const auto known = corpus::ReadKnownDifferences();
    struct Tally
    {
        int processed = 0, clean = 0, compared = 0, equal = 0;
    } tallies[2];
    for (const auto& relpath : corpus::PackagesWithRevisions(*folder)) {
        for (const auto action : {Action::Accept, Action::Reject}) {
            const bool accept = action == Action::Accept;
            const std::string key = relpath + (accept ? "\taccept" : "\treject");
            const auto outcome = Process(*folder / relpath, action);
            auto& tally = tallies[accept ? 0 : 1];
            ++tally.processed;
            tally.clean += outcome.clean;
            tally.compared += outcome.compared;
            tally.equal += outcome.equal;
            const bool differs = !outcome.clean || (outcome.compared && !outcome.equal);
            std::cout << (differs ? "DIFFERS " : "ok      ") << key << (outcome.detail.empty() ? "" : "\t")
                      << outcome.detail << "\n";
            if (differs && !known.contains(key))
                ADD_FAILURE() << "new difference: " << key << ": " << outcome.detail;
        }
    }
    for (int i = 0; i < 2; ++i)
        std::cout << (i == 0 ? "accept" : "reject") << ": " << tallies[i].processed << " processed, "
                  << tallies[i].clean << " clean, " << tallies[i].equal << " of " << tallies[i].compared
                  << " equal to the reference result beside it\n";
}

} // namespace
