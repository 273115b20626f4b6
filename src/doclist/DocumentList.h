// The list of documents to process: full paths in the order the user built it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace doclist {

class DocumentList
{
public:
    // Appends a path at the end; duplicates are allowed.
    void append(std::string path) { m_paths.push_back(std::move(path)); }
    // Number of entries.
    std::size_t count() const { return m_paths.size(); }
    // Entry i, counted from 1; throws std::out_of_range outside 1..count.
    const std::string& text(std::size_t i) const;
    // Removes entry i, counted from 1; throws std::out_of_range outside 1..count.
    void remove(std::size_t i);
    // Exchanges the paths of entries i and j, counted from 1.
    void exchange(std::size_t i, std::size_t j);
    void clear() { m_paths.clear(); }
    // True when some entry's text equals path exactly.
    bool contains(const std::string& path) const;
    const std::vector<std::string>& paths() const { return m_paths; }

private:
    std::vector<std::string> m_paths;
};

} // namespace doclist
