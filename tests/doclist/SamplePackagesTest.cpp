// The sample documents built beside the program: zip packages Word and other suites can open.
#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <zip.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct ZipCloser
{
    void operator()(zip_t* archive) const { zip_discard(archive); }
};

// The text of one package entry; empty when it is missing.
std::string readEntry(zip_t* archive, zip_int64_t index)
{
    zip_stat_t info;
    zip_stat_init(&info);
    if (zip_stat_index(archive, static_cast<zip_uint64_t>(index), 0, &info) != 0)
        return {};
    std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> file(zip_fopen_index(archive, index, 0), zip_fclose);
    if (!file)
        return {};
    std::string text(info.size, '\0');
    if (zip_fread(file.get(), text.data(), info.size) != static_cast<zip_int64_t>(info.size))
        return {};
    return text;
}

TEST(SamplePackages, AreZipPackagesWithWellFormedParts)
{
    const char* samples[] = {"Letter.docx", "Report.docx", "Protected.docx", "Frames.docx"};
    for (const char* name : samples) {
        SCOPED_TRACE(name);
        const std::string path = std::string(CORVANEL_SAMPLES_DIR) + "/" + name;
        int error = 0;
        std::unique_ptr<zip_t, ZipCloser> archive(zip_open(path.c_str(), ZIP_RDONLY, &error));
        ASSERT_TRUE(archive) << "cannot open " << path << " as a zip package (libzip error " << error << ")";
        EXPECT_STREQ(zip_get_name(archive.get(), 0, 0), "[Content_Types].xml");
        const zip_int64_t document = zip_name_locate(archive.get(), "word/document.xml", 0);
        ASSERT_GE(document, 0);
        const std::string text = readEntry(archive.get(), document);
        EXPECT_NE(text.find("w:ins "), std::string::npos) << "a sample without tracked insertions";
        for (zip_int64_t i = 0; i < zip_get_num_entries(archive.get(), 0); ++i) {
            const std::string entry = zip_get_name(archive.get(), static_cast<zip_uint64_t>(i), 0);
            SCOPED_TRACE(entry);
            EXPECT_NE(entry.back(), '/') << "folder entries are not part of a package";
            pugi::xml_document xml;
            const auto result = xml.load_string(readEntry(archive.get(), i).c_str());
            EXPECT_TRUE(result) << result.description();
        }
    }
}

} // namespace
