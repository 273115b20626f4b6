// The state behind one WordApplication.
#include "engine/automation/ApplicationState.h"

namespace engine {

class DocumentState
{
};

ApplicationState::ApplicationState() = default;
ApplicationState::~ApplicationState() = default;

WordDocument ApplicationState::open(const std::string&)
{
    throw Error("not implemented yet");
}

WordDocument ApplicationState::active()
{
    throw Error("not implemented yet");
}

} // namespace engine
