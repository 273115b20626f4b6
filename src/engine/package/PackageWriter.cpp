// Writing a package back: changed parts serialized anew, every other entry copied as it was stored.
#include "engine/package/PackageWriter.h"

#include "engine/WordAutomation.h"
#include "engine/package/FormatDetection.h"

namespace engine::package {

void WritePackage(const PackageReader& source, const std::map<std::string, std::unique_ptr<SpooledPart>>& replaced,
                  const std::string& path, const std::string& shownAs)
{
    const std::string failed = "The document cannot be saved as " + Quoted(shownAs) + ": ";
    int code = 0;
    zip_t* out = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (out == nullptr)
        throw Error(failed + ZipErrorText(code) + ".");
    auto fail = [&](const std::string& what) {
        const std::string text = failed + what + " (" + zip_strerror(out) + ").";
        zip_discard(out);
        throw Error(text);
    };

    const auto& entries = source.entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::string& name = entries[i];
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(source.archive(), i, 0, &stat) != 0)
            fail("the entry " + name + " of the source cannot be read");
        zip_source_t* data = nullptr;
        const auto changed = replaced.find(name);
        if (changed != replaced.end())
            data = changed->second->source(out);
        else
            // Compressed bytes are copied as they are: unchanged parts stay byte-identical and large media
            // stream through without being unpacked.
            data = zip_source_zip(out, source.archive(), i, ZIP_FL_COMPRESSED, 0, -1);
        if (data == nullptr)
            fail("the entry " + name + " cannot be prepared");
        const zip_int64_t index = zip_file_add(out, name.c_str(), data, 0);
        if (index < 0) {
            zip_source_free(data);
            fail("the entry " + name + " cannot be added");
        }
        // A copied entry keeps its own method; left to the default, libzip would deflate stored entries.
        const zip_int32_t method =
            changed != replaced.end() ? ZIP_CM_DEFLATE : static_cast<zip_int32_t>(stat.comp_method);
        if (zip_set_file_compression(out, static_cast<zip_uint64_t>(index), method, 0) != 0)
            fail("the entry " + name + " cannot be given its compression method");
        if ((stat.valid & ZIP_STAT_MTIME) != 0 &&
            zip_file_set_mtime(out, static_cast<zip_uint64_t>(index), stat.mtime, 0) != 0)
            fail("the entry " + name + " cannot be dated");
    }
    if (zip_close(out) != 0)
        fail("writing failed");
}

} // namespace engine::package
