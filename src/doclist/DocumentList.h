// The list of documents to process: full paths in the order the user built it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace doclist {

class DocumentList
{
public:
    // Told of every change, so a view can follow the list.
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void beforeInsert(std::size_t i) = 0; // entry i (from 1) is about to appear
        virtual void afterInsert() = 0;
        virtual void beforeRemove(std::size_t i) = 0; // entry i (from 1) is about to go
        virtual void afterRemove() = 0;
        virtual void exchanged(std::size_t i, std::size_t j) = 0;
        virtual void beforeClear() = 0;
        virtual void afterClear() = 0;
    };

    // At most one listener; nullptr detaches it.
    void setListener(Listener* listener) { m_listener = listener; }

    // Appends a path at the end; duplicates are allowed.
    void append(std::string path);
    // Number of entries.
    std::size_t count() const { return m_paths.size(); }
    // Entry i, counted from 1; throws std::out_of_range outside 1..count.
    const std::string& text(std::size_t i) const;
    // Removes entry i, counted from 1; throws std::out_of_range outside 1..count.
    void remove(std::size_t i);
    // Exchanges the paths of entries i and j, counted from 1.
    void exchange(std::size_t i, std::size_t j);
    void clear();
    // True when some entry's text equals path exactly.
    bool contains(const std::string& path) const;
    const std::vector<std::string>& paths() const { return m_paths; }

private:
    std::vector<std::string> m_paths;
    Listener* m_listener = nullptr;
};

} // namespace doclist
