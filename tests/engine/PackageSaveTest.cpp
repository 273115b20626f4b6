// Saving: untouched entries copied byte for byte, package type kept, atomic replacement, failures harmless.
#include "engine/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using testsupport::DocxBuilder;
using testsupport::PackageEntryNames;
using testsupport::ReadPackagePart;
using testsupport::ReadRawEntry;
using testsupport::TempDir;

namespace {

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> listing(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The content is 300000 bytes of (i * 7919) % 251, so every value is below 251 and each call
// returns identical bytes.
std::string media()
{
    std::string bytes;
    for (unsigned i = 0; i < 300000; ++i)
        bytes.push_back(static_cast<char>((i * 7919u) % 251u));
    return bytes;
}

// Both images are large. image2 is also passed to stored(), so the byte-for-byte comparison covers
// entries built both ways.
DocxBuilder trackedDocument()
{
    return DocxBuilder()
        .body(R"(<w:p><w:r><w:t xml:space="preserve"> kept  spaces </w:t></w:r></w:p>)")
        .settings(R"(<w:zoom w:percent="100"/><w:trackRevisions/><w:defaultTabStop w:val="720"/>)")
        .styles(R"(<w:style w:type="paragraph" w:styleId="Normal"><w:name w:val="Normal"/></w:style>)")
        .header("header1.xml", "<w:p><w:r><w:t>Head</w:t></w:r></w:p>")
        .part("word/media/image1.png", media())
        .part("word/media/image2.jpeg", media())
        .stored("word/media/image2.jpeg");
}

} // namespace

TEST(PackageSave, CopiesUnchangedEntriesByteForByteAndRewritesOnlyChangedParts)
{
    TempDir dir;
    auto opened = enginetest::OpenBuilt(trackedDocument(), dir);
    // Turning off tracking changes only settings.xml, so every other entry must come out with
    // identical raw bytes, not just identical content.
    opened.document.setTrackRevisions(false);
    const std::string out = dir.file("out.docx");
    opened.document.SaveAs(out);

    const std::string in = dir.file("in.docx");
    ASSERT_EQ(PackageEntryNames(out), PackageEntryNames(in));
    for (const auto& entry : PackageEntryNames(in)) {
        SCOPED_TRACE(entry);
        if (entry == "word/settings.xml")
            EXPECT_NE(ReadRawEntry(out, entry), ReadRawEntry(in, entry));
        else
            EXPECT_EQ(ReadRawEntry(out, entry), ReadRawEntry(in, entry));
    }
    const std::string settings = ReadPackagePart(out, "word/settings.xml");
    EXPECT_EQ(settings.find("trackRevisions"), std::string::npos);
    // rfind at position 0 is a starts-with check. The rewritten part must open with this
    // declaration and a CRLF directly before the root element.
    EXPECT_EQ(settings.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<w:settings ", 0), 0u)
        << settings;
    // The rewritten root carries the w15 namespace and the Ignorable list. The neighbours of the
    // removed trackRevisions close up in their original order.
    EXPECT_NE(settings.find("xmlns:w15="), std::string::npos);
    EXPECT_NE(settings.find("mc:Ignorable=\"w14 w15\""), std::string::npos);
    EXPECT_NE(settings.find(R"(<w:zoom w:percent="100"/><w:defaultTabStop w:val="720"/>)"), std::string::npos)
        << settings;
}

TEST(PackageSave, ChangedPartsKeepSignificantWhitespace)
{
    TempDir dir;
    // Deleting the frame forces document.xml to be rewritten. The preserved run with doubled
    // spaces and the single-space run without xml:space must both come out unchanged.
    auto opened = enginetest::OpenBuilt(
        DocxBuilder().body(R"(<w:p><w:r><w:t xml:space="preserve"> a  b </w:t></w:r><w:r><w:t> </w:t></w:r></w:p>)"
                           R"(<w:p><w:pPr><w:framePr w:w="300"/></w:pPr><w:r><w:t>f</w:t></w:r></w:p>)"),
        dir);
    opened.document.Frames()(1).Delete();
    opened.document.SaveAs(dir.file("out.docx"));
    const std::string xml = ReadPackagePart(dir.file("out.docx"), "word/document.xml");
    EXPECT_NE(xml.find(R"(<w:t xml:space="preserve"> a  b </w:t>)"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<w:t> </w:t>"), std::string::npos) << xml;
    EXPECT_EQ(xml.find("framePr"), std::string::npos);
}

TEST(PackageSave, MacroEnabledDocumentKeepsItsProjectAndContentType)
{
    TempDir dir;
    auto opened =
        enginetest::OpenBuilt(trackedDocument().macroEnabled().body(
                                  R"(<w:p><w:ins w:id="1" w:author="a"><w:r><w:t>new</w:t></w:r></w:ins></w:p>)"),
                              dir, "macro.docm");
    // Accepting rewrites document.xml, while the project entry must still be copied raw and the
    // macro-enabled content type and relationship kept.
    opened.document.Revisions().AcceptAll();
    const std::string out = dir.file("out.docm");
    opened.document.SaveAs(out);
    EXPECT_EQ(ReadRawEntry(out, "word/vbaProject.bin"), ReadRawEntry(dir.file("macro.docm"), "word/vbaProject.bin"));
    EXPECT_NE(
        ReadPackagePart(out, "[Content_Types].xml").find("application/vnd.ms-word.document.macroEnabled.main+xml"),
        std::string::npos);
    EXPECT_NE(ReadPackagePart(out, "word/_rels/document.xml.rels").find("vbaProject"), std::string::npos);
}

TEST(PackageSave, SavingOntoTheSourceReplacesItAndTheDocumentStaysUsable)
{
    TempDir dir;
    auto opened = enginetest::OpenBuilt(trackedDocument(), dir);
    const std::string in = dir.file("in.docx");
    opened.document.setTrackRevisions(false);
    opened.document.SaveAs(in);
    EXPECT_EQ(ReadPackagePart(in, "word/settings.xml").find("trackRevisions"), std::string::npos);
    // Saving onto the open source leaves only that one file in the folder, with no scratch file
    // beside it.
    EXPECT_EQ(listing(dir.path()), std::vector<std::string>{"in.docx"});

    // The open document still reads the package it was opened from.
    opened.document.SaveAs(dir.file("again.docx"));
    EXPECT_EQ(ReadRawEntry(dir.file("again.docx"), "word/media/image1.png"), ReadRawEntry(in, "word/media/image1.png"));
    engine::WordApplication second;
    // A second instance reads the replaced file from disk and sees tracking off.
    EXPECT_FALSE(second.Documents().Open(in).TrackRevisions());
}

TEST(PackageSave, FailedSaveLeavesTheFolderAndAnExistingTargetAsTheyWere)
{
    struct Case
    {
        const char* name;
        std::function<std::string(const TempDir&)> target; // prepares the folder, returns the target
        bool needsPermissions;
    };
    const std::vector<Case> cases = {
        {"missing folder", [](const TempDir& dir) { return dir.file("gone/out.docx"); }, false},
        {"folder is a file",
         [](const TempDir& dir) {
             std::ofstream(dir.file("plain")) << "x";
             return dir.file("plain/out.docx");
         },
         false},
        {"target is a folder",
         [](const TempDir& dir) {
             std::filesystem::create_directory(dir.file("out.docx"));
             return dir.file("out.docx");
         },
         false},
        {"read-only target",
         [](const TempDir& dir) {
             std::ofstream(dir.file("kept.docx")) << "earlier result";
             ::chmod(dir.file("kept.docx").c_str(), 0444);
             return dir.file("kept.docx");
         },
         true},
        {"read-only folder",
         [](const TempDir& dir) {
             std::filesystem::create_directory(dir.file("locked"));
             std::ofstream(dir.file("locked/out.docx")) << "earlier result";
             ::chmod(dir.file("locked").c_str(), 0555);
             return dir.file("locked/out.docx");
         },
         true},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        if (testCase.needsPermissions && ::geteuid() == 0)
            continue; // the super-user writes into read-only folders
        TempDir dir;
        auto opened = enginetest::OpenBuilt(trackedDocument(), dir);
        const std::string target = testCase.target(dir);
        const auto folder = std::filesystem::path(target).parent_path();
        // The folder is listed only when it exists as a directory. In the missing-folder and
        // folder-is-a-file cases there is nothing to compare.
        const auto before = std::filesystem::exists(folder) && std::filesystem::is_directory(folder)
                                ? listing(folder)
                                : std::vector<std::string>{};
        // A target that is not a regular file gives an empty string, so only the two read-only
        // cases check that the earlier result survived.
        const std::string existing = std::filesystem::is_regular_file(target) ? readFile(target) : "";
        EXPECT_THROW(opened.document.SaveAs(target), engine::Error);
        if (std::filesystem::is_directory(folder)) {
            EXPECT_EQ(listing(folder), before);
        }
        if (!existing.empty()) {
            EXPECT_EQ(readFile(target), existing);
        }
        ::chmod(folder.c_str(), 0755);
    }
}

mode_t modeOf(const std::string& path)
{
    struct stat info
    {
    };
    // The mask keeps the permission bits and the setuid, setgid and sticky bits. A failed stat
    // gives 0, which matches no expected mode in the table.
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

TEST(PackageSave, AReplacedFileKeepsItsModeAndANewOneTakesTheSources)
{
    struct Case
    {
        const char* name;
        mode_t source;
        mode_t umask;
        bool inPlace;
        mode_t existing; // 0: no file at the target yet
        mode_t expected;
    };
    // A new or in-place output takes the source's mode limited by the umask. For example, 0666
    // with umask 027 gives 0666 & ~027 = 0640, and 0600 with umask 022 stays 0600. An existing
    // target keeps its own 0660 over the source's 0644.
    const Case cases[] = {
        {"private source cleaned in place", 0600, 022, true, 0, 0600},
        {"new output of a private source", 0600, 022, false, 0, 0600},
        {"new output of a group-readable source", 0640, 022, false, 0, 0640},
        {"new output within the umask", 0666, 027, false, 0, 0640},
        {"replaced output keeps its own mode", 0644, 022, false, 0660, 0660},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        auto opened = enginetest::OpenBuilt(trackedDocument(), dir);
        ASSERT_EQ(::chmod(dir.file("in.docx").c_str(), c.source), 0);
        const std::string target = c.inPlace ? dir.file("in.docx") : dir.file("out.docx");
        if (c.existing != 0) {
            std::ofstream(target) << "earlier result";
            ASSERT_EQ(::chmod(target.c_str(), c.existing), 0);
        }
        // umask returns the previous mask, which is put back right after the save so later cases
        // run with the process's own mask.
        const mode_t mask = ::umask(c.umask);
        opened.document.SaveAs(target);
        ::umask(mask);
        EXPECT_EQ(modeOf(target), c.expected);
        // One file remains when saving in place and two otherwise, so no scratch file is left in
        // either case.
        EXPECT_EQ(listing(dir.path()).size(), c.inPlace ? 1u : 2u);
    }
}

TEST(PackageSave, AFileSystemWithoutModesStillSavesAndOtherModeFailuresDoNot)
{
    struct Case
    {
        int error; // what setting the mode answers
        bool saved;
    };
    // ENOSYS, EPERM and EOPNOTSUPP still let the save go through. EIO and EROFS fail it with the
    // quoted target in the message and leave the earlier file.
    const Case cases[] = {{ENOSYS, true}, {EPERM, true}, {EOPNOTSUPP, true}, {EIO, false}, {EROFS, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        TempDir dir;
        auto opened = enginetest::OpenBuilt(trackedDocument(), dir);
        const std::string target = dir.file("out.docx");
        std::ofstream(target) << "earlier result";
        // StageSaveAs builds the new package, and commit then calls the given function to set the
        // mode. Here that function sets nothing and only answers the case's errno.
        auto copy = opened.document.StageSaveAs(target);
        const auto refuse = [&](const std::string&, mode_t) { return c.error; };
        if (c.saved) {
            copy.commit(refuse);
            EXPECT_TRUE(enginetest::PartContains(target, "word/document.xml", "kept"));
        } else {
            try {
                copy.commit(refuse);
                ADD_FAILURE() << "saved";
            } catch (const engine::Error& error) {
                EXPECT_NE(std::string(error.what()).find("\"" + target + "\": "), std::string::npos) << error.what();
            }
            EXPECT_EQ(readFile(target), "earlier result");
        }
        // Whether the save succeeded or failed, the folder holds only the input and the target.
        EXPECT_EQ(listing(dir.path()), (std::vector<std::string>{"in.docx", "out.docx"}));
    }
}

TEST(PackageSave, LargeChangedPartInALargePackageIsWrittenWhole)
{
    // Several megabytes of changed text: the new part goes through a scratch file on its way into the package.
    constexpr int kParagraphs = 40000;
    std::string body;
    // There are 40000 paragraphs, each with a tracked insertion whose id is its index, from 0 to
    // 39999.
    for (int i = 0; i < kParagraphs; ++i)
        body += "<w:p><w:r><w:t>paragraph " + std::to_string(i) + R"(</w:t></w:r><w:ins w:id=")" + std::to_string(i) +
                R"(" w:author="A"><w:r><w:t xml:space="preserve"> added text</w:t></w:r></w:ins></w:p>)";
    // With noise that does not compress, the package is over the size put together in memory.
    const std::string noise = testsupport::IncompressibleBytes(3 * 1024 * 1024, 12345);
    TempDir dir;
    auto opened = enginetest::OpenBuilt(DocxBuilder().body(body).part("word/media/noise.bin", noise), dir);
    // The package is larger than the noise alone, so the noise did not shrink when packed.
    ASSERT_GT(std::filesystem::file_size(dir.file("in.docx")), noise.size());
    opened.document.Revisions().AcceptAll();
    const std::string out = dir.file("out.docx");
    opened.document.SaveAs(out);

    const std::string xml = ReadPackagePart(out, "word/document.xml");
    ASSERT_GT(xml.size(), 2u * 1024 * 1024);
    EXPECT_EQ(enginetest::RevisionsIn(out, "word/document.xml"), 0u);
    std::size_t paragraphs = 0;
    // Searching for "<w:p>" with its closing bracket does not match <w:pPr>, so only paragraph
    // starts are counted.
    for (auto at = xml.find("<w:p>"); at != std::string::npos; at = xml.find("<w:p>", at + 1))
        ++paragraphs;
    EXPECT_EQ(paragraphs, static_cast<std::size_t>(kParagraphs));
    EXPECT_NE(xml.find("<w:t>paragraph 0</w:t>"), std::string::npos);
    EXPECT_NE(xml.find("paragraph " + std::to_string(kParagraphs - 1) + "</w:t>"), std::string::npos);
    // The part ends with the closing root tag, so it was not cut short.
    EXPECT_TRUE(xml.ends_with("</w:document>")) << xml.substr(xml.size() - 100);
    // The 3 MiB noise entry is copied raw while the changed part is replaced.
    EXPECT_EQ(ReadRawEntry(out, "word/media/noise.bin"), ReadRawEntry(dir.file("in.docx"), "word/media/noise.bin"));
    EXPECT_EQ(listing(dir.path()), (std::vector<std::string>{"in.docx", "out.docx"}));
}
