// Golden revision cases: every case folder holds input.xml, accepted.xml and rejected.xml.
#include "CaseXml.h"
#include "engine/ooxml/RevisionCatalogue.h"
#include "engine/passes/RevisionPasses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using engine::passes::Action;

// Without CORVANEL_SOURCE_DIR the path is relative to the working directory, so the tests then
// have to run from the source root.
fs::path CasesFolder()
{
    const char* source = std::getenv("CORVANEL_SOURCE_DIR");
    return fs::path(source ? source : ".") / "tests" / "engine" / "passes" / "cases";
}

std::vector<fs::path> CasesStartingWith(const std::string& prefix)
{
    std::vector<fs::path> cases;
    for (const auto& entry : fs::directory_iterator(CasesFolder()))
        if (entry.is_directory() && entry.path().filename().string().starts_with(prefix))
            cases.push_back(entry.path());
    // Sorted because directory_iterator yields entries in no set order, so the cases run and
    // report in folder-name order.
    std::sort(cases.begin(), cases.end());
    return cases;
}

void CheckCase(const fs::path& folder, Action action)
{
    const bool accept = action == Action::Accept;
    // Labels the trace and the parse errors, e.g. a folder "RV01" gives "RV01 accept", so a
    // failure points at the case and the mode.
    const std::string name = folder.filename().string() + (accept ? " accept" : " reject");
    SCOPED_TRACE(name);
    pugi::xml_document document, expected;
    casexml::ParseFragment(document, casexml::ReadText(folder / "input.xml"), name + " input");
    casexml::ParseFragment(expected, casexml::ReadText(folder / (accept ? "accepted.xml" : "rejected.xml")),
                           name + " expected");
    // An input with no revision would pass trivially, so the case stops here instead.
    ASSERT_GT(engine::ooxml::CountRevisionElements(casexml::Root(document)), 0u) << "input has no revision";

    // The engine hands over whole parsed parts.
    engine::passes::ApplyRevisions(document, action);
    const auto result = casexml::Canonical(document);
    EXPECT_EQ(result, casexml::Canonical(expected));

    // Invariants: nothing of the catalogue left, the output parses again, a second run changes nothing.
    EXPECT_EQ(engine::ooxml::CountRevisionElements(casexml::Root(document)), 0u);
    // Saved without indentation and parsed again to show that the output is still well-formed XML.
    std::ostringstream raw;
    document.save(raw, "", pugi::format_raw);
    pugi::xml_document reparsed;
    EXPECT_TRUE(reparsed.load_string(raw.str().c_str()));
    // A second pass over its own output must change nothing: it is compared with the canonical
    // text of the first result.
    engine::passes::ApplyRevisions(casexml::Root(document), action);
    EXPECT_EQ(casexml::Canonical(document), result);
}

// One family of revision kinds: the case folders whose names start with prefix.
void CheckFamily(const std::string& prefix)
{
    const auto cases = CasesStartingWith(prefix);
    // Fails, rather than passing with zero cases, when the prefix matches no folder, e.g. under a
    // wrong source dir.
    ASSERT_FALSE(cases.empty()) << "no cases " << prefix << "* in " << CasesFolder();
    // Each folder runs twice, accept then reject, each time from a fresh parse of input.xml.
    for (const auto& folder : cases)
        for (const auto action : {Action::Accept, Action::Reject})
            CheckCase(folder, action);
}

TEST(RevisionCases, InlineContentFieldsAndMath)
{
    CheckFamily("RV0");
}
TEST(RevisionCases, ParagraphMarks)
{
    CheckFamily("RV1");
}
TEST(RevisionCases, TablesRowsAndCells)
{
    CheckFamily("RV2");
}
TEST(RevisionCases, PropertySnapshotsAndNumbering)
{
    CheckFamily("RV3");
}
TEST(RevisionCases, ContentControlsAndCustomXml)
{
    CheckFamily("RV4");
}
TEST(RevisionCases, OtherStories)
{
    CheckFamily("RV5");
}
TEST(RevisionCases, AnchorsInRemovedContent)
{
    CheckFamily("RV6");
}

} // namespace
