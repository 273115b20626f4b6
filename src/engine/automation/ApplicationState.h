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
    WordDocument active();

    bool displayAlerts = true;

private:
    std::vector<std::unique_ptr<DocumentState>> m_documents;
};

} // namespace engine
