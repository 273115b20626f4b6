// Reading a file for inspection, its stories scanned as text where the text alone tells, against opening it
// and walking its trees: the same report for every package of the corpus, damaged ones included.
#include "CorpusFiles.h"
#include "engine/Engine.h"
#include "support/ContentsText.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(CorpusInspect, ReadingAFileTellsWhatOpeningAndInspectingTells)
{
    const auto folder = corpus::CorpusFolder();
    if (!folder)
        GTEST_SKIP() << "the shared corpus (../shared/corpus beside the source tree) is absent";
    const std::set<std::string> packages = {".docx", ".docm", ".dotx", ".dotm"};
    std::size_t compared = 0;
    for (const auto& entry : corpus::ReadManifest(*folder)) {
        if (!packages.contains(entry.ext))
            continue;
        const std::string path = (*folder / entry.relpath).string();
        SCOPED_TRACE(entry.relpath);
        EXPECT_EQ(testsupport::ReportOf([&] { return engine::Document::inspectFile(path); }),
                  testsupport::ReportOf([&] { return engine::Document::open(path).inspect(); }));
        ++compared;
    }
    EXPECT_GT(compared, 300U);
}

} // namespace
