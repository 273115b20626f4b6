// The documents of one batch, known by what they are on disk rather than by how their paths are spelled.
#pragma once

#include "engine/package/AtomicFile.h"

#include <map>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace revisions {

// Keeps every output of a batch off the batch's own documents: an output replacing one of them would
// destroy a document before it is read, or another document's result. Documents are told apart by
// device and inode, so links and differently spelled paths to one file are one document.
class BatchDocuments
{
public:
    explicit BatchDocuments(const std::vector<std::string>& paths);

    // Commits copy, made from source, unless its target is a document of the batch other than source
    // itself (cleaning in place stays allowed). Throws engine::Error naming the target and the document.
    void commit(engine::package::StagedFile& copy, const std::string& source);

private:
    using Identity = std::pair<dev_t, ino_t>;
    std::map<Identity, std::string> m_documents; // identity -> path as listed
};

} // namespace revisions
