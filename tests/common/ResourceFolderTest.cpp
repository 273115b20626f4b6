// Finding the optional resources of a program run from its build folder or installed under a prefix.
#include "common/PathHelpers.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

// ResourceFolder is given the bin folder. It returns bin itself when bin/Samples exists, otherwise
// <prefix>/share/corvanel when that exists, and otherwise bin again.
TEST(ResourceFolder, PrefersTheProgramFolderAndFallsBackToTheInstalledDataFolder)
{
    struct Case
    {
        const char* name;
        bool samplesBeside;
        bool installedData;
        const char* expected; // relative to the prefix
    };
    const Case cases[] = {
        {"build folder", true, false, "bin"},
        {"build folder inside a prefix", true, true, "bin"},
        {"installed", false, true, "share/corvanel"},
        {"nothing anywhere", false, false, "bin"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh prefix per case keeps folders from earlier cases out of the lookup.
        testsupport::TempDir prefix;
        fs::create_directories(prefix.path() / "bin");
        if (c.samplesBeside)
            fs::create_directories(prefix.path() / "bin" / "Samples");
        if (c.installedData)
            fs::create_directories(prefix.path() / "share" / "corvanel");
        // The prefix is the parent of bin, so "installed" expects <prefix>/share/corvanel.
        EXPECT_EQ(common::ResourceFolder((prefix.path() / "bin").string()), (prefix.path() / c.expected).string());
    }
}
