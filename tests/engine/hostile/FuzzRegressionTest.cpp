// Inputs the fuzzer once broke the engine with: each is now refused clearly or processed.
#include "engine/hostile/HostileSupport.h"
#include "support/TempDir.h"
#include "support/XmlNamespaceCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

TEST(FuzzRegression, EveryKeptInputIsRefusedOrProcessed)
{
    // The source tree root comes from the environment; without it the inputs cannot be found and
    // the test stops.
    const char* source = std::getenv("CORVANEL_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const fs::path folder = fs::path(source) / "tests" / "data" / "fuzz-regressions";
    std::vector<fs::path> inputs;
    if (fs::is_directory(folder))
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.is_regular_file() && entry.path().filename() != "README.md")
                inputs.push_back(entry.path());
    if (inputs.empty())
        GTEST_SKIP() << "no kept fuzz inputs in " << folder;
    // Sorted so the inputs run in the same order everywhere, as directory iteration order is
    // unspecified.
    std::sort(inputs.begin(), inputs.end());
    for (const auto& input : inputs) {
        SCOPED_TRACE(input.filename().string());
        testsupport::TempDir dir;
        // Each input is copied under a fixed name, so a refusal must name the copy's path.
        const std::string copy = dir.file("input.docx");
        const std::string bytes = hostile::readFile(input.string());
        hostile::writeFile(copy, bytes);
        for (const bool accept : {true, false}) {
            const auto refusal = hostile::ProcessOnce(copy, dir.file("output.docx"), accept);
            if (refusal)
                EXPECT_NE(refusal->find(copy), std::string::npos) << *refusal;
            else {
                EXPECT_NO_THROW(hostile::OpenOnly(dir.file("output.docx")));
                EXPECT_EQ(testsupport::PackageNamespaceProblem(dir.file("output.docx")), "");
            }
            // Removed so the second mode starts with no output file.
            fs::remove(dir.file("output.docx"));
        }
        // Neither mode may alter the input copy.
        EXPECT_EQ(hostile::readFile(copy), bytes);
    }
}
