// Saving fails under the per-document routines: a clear report, no partial file, the source intact, the
// batch goes on.
#include "engine/hostile/HostileSupport.h"
#include "revisions/Word1.h"
#include "support/DocxBuilder.h"
#include "support/FakeAutomation.h"
#include "support/RecordingReporter.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <random>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

namespace fs = std::filesystem;
using hostile::readFile;
using revisions::Mode;

// A small file system mounted for the test's lifetime; only the super-user may mount.
class ScratchMount
{
public:
    // m_mounted is true only when running as the super-user and the mount succeeds; otherwise
    // nothing is mounted and the destructor does nothing.
    ScratchMount(const fs::path& at, unsigned long flags)
        : m_at(at), m_mounted(::geteuid() == 0 && ::mount("tmpfs", at.c_str(), "tmpfs", flags, "size=64k") == 0)
    {
    }
    ~ScratchMount()
    {
        // MNT_DETACH unmounts even while files on it are still open.
        if (m_mounted)
            ::umount2(m_at.c_str(), MNT_DETACH);
    }
    // Not copyable, so the mount is released exactly once.
    ScratchMount(const ScratchMount&) = delete;
    ScratchMount& operator=(const ScratchMount&) = delete;
    bool mounted() const { return m_mounted; }

private:
    fs::path m_at;
    bool m_mounted;
};

struct Fault
{
    const char* name;
    // Prepares the output folder; returns why the case cannot run here, or an empty text.
    std::function<std::string(const fs::path& out, std::unique_ptr<ScratchMount>& mount)> prepare;
    // Called when the routine reads the output folder.
    std::function<void(const fs::path& out)> duringRun;
};

std::vector<Fault> faults()
{
    return {
        {"read-only output folder",
         [](const fs::path& out, std::unique_ptr<ScratchMount>& mount) -> std::string {
             // Without super-user rights, removing the owner's write bit is enough; the super-user
             // ignores it, so a read-only tmpfs is mounted instead.
             if (::geteuid() != 0) {
                 fs::permissions(out, fs::perms::owner_read | fs::perms::owner_exec);
                 return {};
             }
             mount = std::make_unique<ScratchMount>(out, MS_RDONLY);
             return mount->mounted() ? "" : "no read-only file system can be mounted here";
         },
         nullptr},
        {"output folder vanishing during the run",
         [](const fs::path&, std::unique_ptr<ScratchMount>&) { return std::string(); },
         [](const fs::path& out) { fs::remove_all(out); }},
        {"full output file system",
         [](const fs::path& out, std::unique_ptr<ScratchMount>& mount) -> std::string {
             // A 64 KiB tmpfs, smaller than either large document, so writing the output runs out
             // of space.
             mount = std::make_unique<ScratchMount>(out, 0);
             return mount->mounted() ? "" : "a small file system can only be mounted by the super-user";
         },
         nullptr},
        {"existing read-only output file",
         [](const fs::path& out, std::unique_ptr<ScratchMount>&) -> std::string {
             if (::geteuid() == 0)
                 return "file permissions do not bind the super-user";
             // A file already at the output path that the owner can read but not write; its
             // content must survive.
             std::ofstream(out / "doc.docx") << "kept";
             fs::permissions(out / "doc.docx", fs::perms::owner_read);
             return {};
         },
         nullptr},
    };
}

// Documents larger than the small file system: one through an image that does not compress, one through a
// changed part of several megabytes, which is set aside in the output folder while the package is written.
std::string largeDocument(const fs::path& folder, bool largePart)
{
    if (largePart) {
        std::string body;
        // Each insertion carries its own id.
        for (int i = 0; i < 30000; ++i)
            body += R"(<w:p><w:ins w:id=")" + std::to_string(i) +
                    R"(" w:author="A"><w:r><w:t>added paragraph text</w:t></w:r></w:ins></w:p>)";
        return testsupport::DocxBuilder().body(body).write(folder, "doc.docx");
    }
    // Fixed seed, so the image is the same on every run; random bytes do not compress, so 200 KiB
    // stays larger than the small file system.
    std::mt19937 random(7);
    std::string image(200 * 1024, '\0');
    for (auto& byte : image)
        byte = static_cast<char>(random());
    return testsupport::DocxBuilder()
        .body(R"(<w:p><w:ins w:id="1" w:author="A"><w:r><w:t>added</w:t></w:r></w:ins></w:p>)")
        .part("word/media/image1.bin", image)
        .write(folder, "doc.docx");
}

} // namespace

TEST(OutputFault, IsReportedWithoutPartialFilesAndTheBatchGoesOn)
{
    for (const auto& fault : faults()) {
        // Three runs per fault: accept and reject with the large image, and accept with the large
        // changed part.
        for (const auto& [mode, largePart] :
             {std::pair{Mode::Accept, false}, std::pair{Mode::Reject, false}, std::pair{Mode::Accept, true}}) {
            SCOPED_TRACE(fault.name);
            SCOPED_TRACE(mode == Mode::Accept ? "accept" : "reject");
            SCOPED_TRACE(largePart ? "large changed part" : "large image");
            testsupport::TempDir temp;
            const fs::path out = temp.path() / "out";
            fs::create_directories(out);
            // The source is written beside out, not in it, so a fault in out never touches it.
            const std::string source = largeDocument(temp.path(), largePart);
            const std::string before = readFile(source);
            // Empty when no doc.docx exists yet; the read-only-file case has already left "kept"
            // there.
            const std::string preExisting = readFile((out / "doc.docx").string());
            std::unique_ptr<ScratchMount> mount;
            // A fault that cannot be set up here is reported, and only this run is skipped.
            if (const std::string why = fault.prepare(out, mount); !why.empty()) {
                std::cout << "(not run here) " << fault.name << ": " << why << '\n';
                continue;
            }
            // Listed after prepare, so whatever the fault put there is part of the expected state.
            const std::vector<std::string> listedBefore = [&] {
                std::vector<std::string> names;
                if (fs::exists(out))
                    for (const auto& entry : fs::directory_iterator(out))
                        names.push_back(entry.path().filename().string());
                return names;
            }();

            testsupport::FakeAutomation automation;
            testsupport::RecordingReporter reporter;
            testsupport::ScriptedPrompts prompts;
            // The folder callback fires duringRun each time the routine asks for the output
            // folder, which is how the vanishing fault strikes mid-run.
            const revisions::Word1Services services{automation, reporter, prompts,
                                                    [&] {
                                                        if (fault.duringRun)
                                                            fault.duringRun(out);
                                                        return out.string();
                                                    },
                                                    nullptr};
            // The failing save must make the routine return false and report exactly one line.
            EXPECT_FALSE(revisions::ProcessDocument(mode, services, source, false));
            ASSERT_EQ(reporter.lines(), std::vector<int>{142});
            // The description must contain the quoted output path followed by a colon.
            const std::string named = "\"" + (out / "doc.docx").string() + "\": ";
            EXPECT_NE(reporter.reports[0].description.find(named), std::string::npos)
                << reporter.reports[0].description;
            EXPECT_EQ(readFile(source), before);
            // When out still exists, its listing and any earlier doc.docx must be unchanged, so no
            // partial or temporary file remains.
            if (fs::exists(out)) {
                std::vector<std::string> listedAfter;
                for (const auto& entry : fs::directory_iterator(out))
                    listedAfter.push_back(entry.path().filename().string());
                EXPECT_EQ(listedAfter, listedBefore);
                EXPECT_EQ(readFile((out / "doc.docx").string()), preExisting);
            }

            // The next document of the batch still reaches a usable folder.
            const fs::path next = temp.path() / "next";
            fs::create_directories(next);
            // The same automation, reporter and prompts with a fresh writable folder, so the
            // failure must leave no state that blocks later documents.
            const revisions::Word1Services nextServices{automation, reporter, prompts, [&] { return next.string(); },
                                                        nullptr};
            EXPECT_TRUE(revisions::ProcessDocument(mode, nextServices, source, false));
            EXPECT_TRUE(fs::exists(next / "doc.docx"));
            std::error_code ignored; // lets the temporary folder go again
            // Restores write rights removed by the read-only case; the error is ignored when out
            // has vanished or sits on a mount.
            fs::permissions(out, fs::perms::owner_all, fs::perm_options::add, ignored);
        }
    }
}
