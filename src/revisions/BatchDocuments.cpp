/*
 * Guards the outputs of a batch against replacing any of the batch's input documents, comparing
 * files by device and inode. The constructor records each input's identity, and commit() checks a
 * staged copy's target against that record before committing it, updating the record when a
 * document is cleaned in place.
 */
#include "revisions/BatchDocuments.h"

#include "engine/WordAutomation.h"
#include "engine/package/FormatDetection.h"

#include <optional>
#include <sys/stat.h>

namespace revisions {

namespace {

// Returns nullopt when stat fails, e.g. for a target that does not exist yet.
std::optional<std::pair<dev_t, ino_t>> identityOf(const std::string& path)
{
    struct stat info
    {
    };
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return std::pair{info.st_dev, info.st_ino};
}

} // namespace

BatchDocuments::BatchDocuments(const std::vector<std::string>& paths)
{
    // Paths that cannot be stat'd are not recorded; of two paths to one file, the first listed
    // keeps the entry.
    for (const auto& path : paths)
        if (const auto identity = identityOf(path))
            m_documents.emplace(*identity, path);
}

void BatchDocuments::commit(engine::package::StagedFile& copy, const std::string& source)
{
    const auto replaced = identityOf(copy.target());
    const auto listed = replaced ? m_documents.find(*replaced) : m_documents.end();
    if (listed == m_documents.end()) {
        copy.commit();
        return;
    }
    // Only writing over source itself passes; a source that cannot be stat'd compares unequal and
    // throws too.
    if (identityOf(source) != replaced)
        throw engine::Error("The document cannot be saved as " + engine::package::Quoted(copy.target()) +
                            ": it would replace " + engine::package::Quoted(listed->second) +
                            ", a document of this batch, which is left as it is.");
    // The cleaned source is a new file: its path stays a document of the batch under the new identity.
    const std::string path = listed->second;
    copy.commit();
    // The commit puts a new file at the target, so the old identity is dropped and the target's
    // new identity takes the listed path.
    m_documents.erase(listed);
    if (const auto identity = identityOf(copy.target()))
        m_documents.emplace(*identity, path);
}

} // namespace revisions
