/*
 * Keeps the paths in a vector and exposes them through indexes counted from 1. Each change to the
 * list tells the optional listener before and after it happens, or once afterwards for an
 * exchange, so a view can follow along. Indexes are checked before the listener hears anything, so
 * a bad index throws without any notice being sent.
 */
#include "doclist/DocumentList.h"

#include <algorithm>
#include <stdexcept>

namespace doclist {

namespace {

void checkIndex(std::size_t i, std::size_t count)
{
    // Both 0 and count+1 are rejected. On an empty list, every index throws.
    if (i < 1 || i > count)
        throw std::out_of_range("Index out of bounds: entry " + std::to_string(i) + " of " + std::to_string(count));
}

} // namespace

void DocumentList::append(std::string path)
{
    // The new entry's index, counted from 1, is the current size plus one.
    if (m_listener)
        m_listener->beforeInsert(m_paths.size() + 1);
    m_paths.push_back(std::move(path));
    if (m_listener)
        m_listener->afterInsert();
}

const std::string& DocumentList::text(std::size_t i) const
{
    checkIndex(i, m_paths.size());
    return m_paths[i - 1];
}

void DocumentList::remove(std::size_t i)
{
    checkIndex(i, m_paths.size());
    if (m_listener)
        m_listener->beforeRemove(i);
    // Turns the index counted from 1 into a vector offset.
    m_paths.erase(m_paths.begin() + static_cast<std::ptrdiff_t>(i - 1));
    if (m_listener)
        m_listener->afterRemove();
}

void DocumentList::exchange(std::size_t i, std::size_t j)
{
    checkIndex(i, m_paths.size());
    checkIndex(j, m_paths.size());
    // When i equals j the swap changes nothing, but the listener is still told.
    std::swap(m_paths[i - 1], m_paths[j - 1]);
    if (m_listener)
        m_listener->exchanged(i, j);
}

void DocumentList::clear()
{
    if (m_listener)
        m_listener->beforeClear();
    m_paths.clear();
    if (m_listener)
        m_listener->afterClear();
}

bool DocumentList::contains(const std::string& path) const
{
    return std::find(m_paths.begin(), m_paths.end(), path) != m_paths.end();
}

} // namespace doclist
