/*
 * Wraps another settings store so that failed writes never escape. Each write adds its value to an
 * in-memory backlog and then retries the whole backlog in key order, stopping at the first
 * failure. Reads look in that backlog before the store, so an unsaved choice is still read back.
 */
#include "app/KeptSettings.h"

#include "app/FailureTrap.h"

#include <utility>

namespace app {

KeptSettings::KeptSettings(SettingsStore& store, std::function<void(const std::string&)> report)
    : m_store(store), m_report(std::move(report))
{
}

std::string KeptSettings::ReadSetting(const std::string& key, const std::string& defaultValue)
{
    const auto unsaved = m_unsaved.find(key);
    if (unsaved != m_unsaved.end())
        return unsaved->second;
    return m_store.ReadSetting(key, defaultValue);
}

void KeptSettings::StoreSetting(const std::string& key, const std::string& value)
{
    m_unsaved[key] = value;
    try {
        while (!m_unsaved.empty()) {
            const auto first = m_unsaved.begin();
            m_store.StoreSetting(first->first, first->second);
            // An entry is erased only after the store has accepted it, so a throw leaves the
            // failing entry and every later one in the backlog for the next write.
            m_unsaved.erase(first);
        }
        m_reported = false;
    } catch (...) {
        if (m_reported)
            return;
        m_reported = true;
        if (m_report)
            m_report(DescribeCurrentException());
    }
}

std::string UnsavedSettingsMessage(const std::string& failure)
{
    return failure + "\r\rCorvanel goes on with your choices and stores them as soon as the settings can be written.";
}

} // namespace app
