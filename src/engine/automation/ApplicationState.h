// The state behind one WordApplication: its open documents and settings.
#pragma once

#include "engine/WordAutomation.h"

#include <memory>
#include <vector>

namespace engine {

class ApplicationState
{
public:
    ApplicationState();
    ~ApplicationState();

    // Opens path and keeps it open until the application quits.
    WordDocument open(const std::string& path);
    // The most recently opened document.
    WordDocument active();
    // Closes every document; later calls throw.
    void quit();
    // Throws when the application has quit.
    void require() const;

    bool displayAlerts = true;

private:
    std::vector<std::shared_ptr<Document>> m_documents;
    bool m_ended = false;
};

} // namespace engine
