// The breadth-first folder walk and the tests on file and folder names it rests on.
#include "doclist/folders/FolderWalk.h"

#include "ListHarness.h"
#include "doclist/DragDrop.h"
#include "doclist/folders/FileTests.h"
#include "support/RecordingReporter.h"
#include "support/TempDir.h"
#include "support/Unprivileged.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using Folders = std::vector<std::string>;
namespace fs = std::filesystem;

// Walks root with recursion and returns the folder list relative to root ("" for root itself).
Folders walkRelative(const fs::path& root, int* yields = nullptr)
{
    // The reporter records every report. Walks here expect none, so failures would show.
    testsupport::RecordingReporter reporter;
    int count = 0;
    const std::string start = root.string() + "/";
    // The list starts with the root, including its trailing slash, and the walk appends
    // sub-folders to this same vector. The prefix strip below relies on that slash.
    Folders folders{start};
    // The true argument asks for recursion. The second argument pairs the reporter with the yield
    // callback, which counts calls.
    doclist::GetSubDirectories2016(folders, true, {reporter, [&] { ++count; }});
    EXPECT_TRUE(reporter.reports.empty());
    if (yields)
        *yields = count;
    for (auto& folder : folders)
        folder = folder.substr(start.size());
    return folders;
}

TEST(FolderWalk, ListsFoldersBreadthFirstAndYields)
{
    testsupport::TempDir temp;
    doclisttest::makeFolders(temp.path(), {"C/C1", "B/B2", "B/B1/X"});
    int yields = 0;
    // The walk goes level by level, in name order within each parent: root, B, C, then B1, B2, C1,
    // then X.
    EXPECT_EQ(walkRelative(temp.path(), &yields), (Folders{"", "B/", "C/", "B/B1/", "B/B2/", "C/C1/", "B/B1/X/"}));
    // There are seven folders, and there must be at least that many yields.
    EXPECT_GE(yields, 7);
}

TEST(FolderWalk, FolderWithoutSubFoldersKeepsOnlyItself)
{
    testsupport::TempDir temp;
    doclisttest::makeFiles(temp.path(), {"a.docx"});
    EXPECT_EQ(walkRelative(temp.path()), (Folders{""}));
}

TEST(FolderWalk, LeavesOutTrashAndLostFoundButWalksOtherHiddenFolders)
{
    testsupport::TempDir temp;
    const auto userData = temp.path() / "data";
    ::setenv("XDG_DATA_HOME", userData.c_str(), 1);
    doclisttest::makeFolders(temp.path(), {".Trash/in", ".Trash-1000/in", "lost+found/in", "data/Trash/files",
                                           ".hidden/deep", ".Trash-old/in"});
    const Folders walked = walkRelative(temp.path());
    // .Trash, .Trash-1000, lost+found and data/Trash are left out with their contents, while
    // .Trash-old and .hidden are walked.
    EXPECT_EQ(walked, (Folders{"", ".Trash-old/", ".hidden/", "data/", ".Trash-old/in/", ".hidden/deep/"}));
}

TEST(FolderWalk, LeavesOutUnsafeNamesWithTheirSubtrees)
{
    testsupport::TempDir temp;
    doclisttest::makeFolders(temp.path(), {"ok/inner", "Über/a", "Документы", "bad\x01name/below", "dash\xc2\x96/x",
                                           "what?/x", "broken\xff/x"});
    // Folders with a control character, a C1 control, '?' or bytes that are not UTF-8 are dropped
    // together with everything below them. Accented and Cyrillic names stay.
    EXPECT_EQ(walkRelative(temp.path()), (Folders{"", "ok/", "Über/", "Документы/", "ok/inner/", "Über/a/"}));
}

TEST(FolderWalk, DropsUnreadableFoldersSilently)
{
    // Root reads every folder: the walks run as another user.
    testsupport::TempDir temp;
    doclisttest::makeFolders(temp.path(), {"open/sub", "closed/sub"});
    // Others may list and enter the root, while "closed" grants nothing to anyone.
    fs::permissions(temp.path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec |
                                     fs::perms::group_read | fs::perms::others_read);
    fs::permissions(temp.path() / "closed", fs::perms::none);
    // The lambda returns 1 when an expectation inside it failed, so the outer EXPECT_EQ sees the
    // failure.
    EXPECT_EQ(testsupport::RunWithoutRoot([&] {
                  // "closed" vanishes without a report; walkRelative already checks that there
                  // were none.
                  EXPECT_EQ(walkRelative(temp.path()), (Folders{"", "open/", "open/sub/"}));
                  return testing::Test::HasFailure() ? 1 : 0;
              }),
              0);
    fs::permissions(temp.path(), fs::perms::none);
    EXPECT_EQ(testsupport::RunWithoutRoot([&] {
                  // When the root itself cannot be read, even the root is removed from the list.
                  // This contrasts with a missing root, which stays.
                  EXPECT_TRUE(walkRelative(temp.path()).empty());
                  return testing::Test::HasFailure() ? 1 : 0;
              }),
              0);
    // Gives the owner access back so the temporary tree can be removed.
    fs::permissions(temp.path(), fs::perms::owner_all);
}

TEST(FolderWalk, LinksBackUpTheTreeAreWalkedOnce)
{
    testsupport::TempDir temp;
    doclisttest::makeFolders(temp.path(), {"a/b"});
    // One link leads up to the root, another back to a, and a third dangles. Each real folder must
    // still appear once.
    fs::create_directory_symlink(temp.path(), temp.path() / "a/b/up");
    fs::create_directory_symlink(temp.path() / "a", temp.path() / "a/b/again");
    fs::create_directory_symlink(temp.path() / "elsewhere-missing", temp.path() / "dangling");
    EXPECT_EQ(walkRelative(temp.path()), (Folders{"", "a/", "a/b/"}));
}

TEST(FolderWalk, ReportsAFailingYieldAndGoesOn)
{
    testsupport::TempDir temp;
    doclisttest::makeFolders(temp.path(), {"a"});
    testsupport::RecordingReporter reporter;
    int calls = 0;
    // The fourth yield is the one before "a" joins the list, after both folders were read.
    const auto yield = [&] {
        if (++calls == 4)
            throw std::runtime_error("interrupted");
    };
    const std::string root = temp.path().string() + "/";
    Folders folders{root};
    doclist::GetSubDirectories2016(folders, true, {reporter, yield});
    // The exception does not stop the walk: "a/" is still added.
    EXPECT_EQ(folders, (Folders{root, root + "a/"}));
    ASSERT_EQ(reporter.reports.size(), 1u);
    // The report's location text, line and description are pinned exactly as the walk produces
    // them.
    EXPECT_EQ(reporter.reports[0].location, "in Marrowfen2021/08/31.AddFolder.GetSubDirectories2016 ");
    EXPECT_EQ(reporter.reports[0].line, 156);
    EXPECT_EQ(reporter.reports[0].description, "interrupted");
}

TEST(FolderWalk, MissingGivenFolderStaysAndAddsNothing)
{
    testsupport::RecordingReporter reporter;
    Folders folders{"/nonexistent-corvanel-folder/"};
    // An empty yield callback is accepted. A root that does not exist stays in the list, and
    // nothing is added.
    doclist::GetSubDirectories2016(folders, true, {reporter, {}});
    EXPECT_EQ(folders, (Folders{"/nonexistent-corvanel-folder/"}));
}

TEST(FileTests, HasUnsafeCharacter)
{
    struct Case
    {
        const char* name;
        const char* text;
        bool unsafe;
    };
    // The unsafe cases are '?', ASCII controls, DEL, C1 controls, invalid, overlong or truncated
    // UTF-8. Empty text, U+00A0, accented and Cyrillic text pass.
    const Case cases[] = {
        {"plain", "Letters 2021", false},
        {"empty", "", false},
        {"accented", "r\xc3\xa9sum\xc3\xa9", false},
        {"cyrillic", "Документы", false},
        {"question mark", "what?", true},
        {"control character", "a\tb", true},
        {"delete", "a\x7f", true},
        {"C1 control U+0096", "a\xc2\x96", true},
        {"U+00A0 passes", "a\xc2\xa0", false},
        {"invalid UTF-8", "a\xff", true},
        {"overlong slash", "\xc0\xaf", true},
        {"truncated sequence", "\xe2\x80", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(doclist::HasUnsafeCharacter(c.text), c.unsafe);
    }
}

// Names of the entries of the watched folders that were opened, from an inotify descriptor.
std::set<std::string> OpenedNames(int watch)
{
    std::set<std::string> names;
    // The buffer is aligned so its start can be read as an inotify_event.
    alignas(inotify_event) char buffer[4096];
    ssize_t size;
    // The descriptor is non-blocking, so read fails once the queue is empty and the loop ends.
    while ((size = ::read(watch, buffer, sizeof buffer)) > 0) {
        for (char* at = buffer; at < buffer + size;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            // Events on a watched folder itself carry no name (len 0) and are skipped.
            if (event->len > 0)
                names.insert(event->name);
            // Each record is a fixed header followed by len bytes of name, so the code steps over
            // both.
            at += sizeof(inotify_event) + event->len;
        }
    }
    return names;
}

TEST(FolderWalk, ListsRegularDocumentsOnlyAndNeverOpensAnythingElse)
{
    testsupport::TempDir temp;
    const fs::path root = temp.path() / "tree";
    doclisttest::makeFiles(root, {"a.docx", "sub/b.docx"});
    ASSERT_EQ(::mkfifo((root / "pipe.docx").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((root / "sub/pipe2.docx").c_str(), 0600), 0);
    const int listening = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listening, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Bound by a relative name, as a socket's path is limited to some hundred bytes.
    std::strcpy(address.sun_path, "socket.docx");
    const fs::path before = fs::current_path();
    // The working directory is process-wide, so it is set only around bind and restored before any
    // assertion can return early.
    fs::current_path(root);
    const int bound = ::bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    fs::current_path(before);
    ASSERT_EQ(bound, 0);
    ASSERT_TRUE(fs::is_socket(root / "socket.docx"));
    fs::create_symlink("/dev/null", root / "null.docx");
    fs::create_symlink("a.docx", root / "link.docx");
    fs::create_symlink("loop1.docx", root / "sub/loop2.docx");
    fs::create_symlink("loop2.docx", root / "sub/loop1.docx");
    // sub/up leads back to the root, so the walk must not list b.docx twice.
    fs::create_symlink("..", root / "sub/up");
    // Opening a named pipe can wake a writer waiting on it: the walk must tell its type without opening.
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, root.c_str(), IN_OPEN), 0);
    ASSERT_GE(::inotify_add_watch(watch, (root / "sub").c_str(), IN_OPEN), 0);

    doclisttest::FakeWindow window;
    // The drop walks root into the fake window's list through the same folder walk.
    doclist::OLEDragDrop({root.string()}, window.services());
    ::close(listening);
    const std::set<std::string> opened = OpenedNames(watch);
    ::close(watch);

    const std::string r = root.string();
    // Only regular files and the link to one are listed. The pipes, the socket and the link to
    // /dev/null are left out.
    EXPECT_EQ(window.list.paths(), (Folders{r + "/a.docx", r + "/link.docx", r + "/sub/b.docx"}));
    EXPECT_EQ(opened.count("pipe.docx") + opened.count("pipe2.docx"), 0u) << "the walk opened a named pipe";
    // The two links pointing at each other produce one report naming both of them.
    ASSERT_EQ(window.reporter.reports.size(), 1u);
    const std::string& report = window.reporter.reports[0].description;
    EXPECT_NE(report.find(r + "/sub/loop1.docx"), std::string::npos) << report;
    EXPECT_NE(report.find(r + "/sub/loop2.docx"), std::string::npos) << report;
}

TEST(FileTests, IsOpenableFile)
{
    testsupport::TempDir temp;
    doclisttest::makeFiles(temp.path(), {"doc.docx"});
    ::mkfifo(temp.file("pipe").c_str(), 0600);
    // Openable means a regular file, or a link to one. A folder, a missing name, a pipe, empty
    // text, a link to a device and a link to itself are not.
    EXPECT_TRUE(doclist::IsOpenableFile(temp.file("doc.docx")));
    EXPECT_FALSE(doclist::IsOpenableFile(temp.path().string()));
    EXPECT_FALSE(doclist::IsOpenableFile(temp.file("missing.docx")));
    EXPECT_FALSE(doclist::IsOpenableFile(temp.file("pipe")));
    EXPECT_FALSE(doclist::IsOpenableFile(""));
    fs::create_symlink("doc.docx", temp.path() / "link.docx");
    fs::create_symlink("/dev/null", temp.path() / "null.docx");
    fs::create_symlink("self.docx", temp.path() / "self.docx");
    EXPECT_TRUE(doclist::IsOpenableFile(temp.file("link.docx")));
    EXPECT_FALSE(doclist::IsOpenableFile(temp.file("null.docx")));
    EXPECT_FALSE(doclist::IsOpenableFile(temp.file("self.docx")));
    // Root reads a file regardless of its permission bits, so this check only runs as another
    // user.
    if (::geteuid() != 0) {
        fs::permissions(temp.file("doc.docx"), fs::perms::none);
        EXPECT_FALSE(doclist::IsOpenableFile(temp.file("doc.docx")));
    }
}

} // namespace
