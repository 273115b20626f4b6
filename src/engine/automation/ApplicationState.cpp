// The state behind one WordApplication, and the application and document collection handles on it.
#include "engine/automation/ApplicationState.h"

namespace engine {

ApplicationState::ApplicationState() = default;

ApplicationState::~ApplicationState()
{
    // Closing in the destructor means documents are released even when Quit was never called.
    // Running quit() again after an explicit Quit is harmless, because the document list is
    // already empty.
    quit();
}

void ApplicationState::require() const
{
    if (m_ended)
        throw Error("The document engine instance has already been ended.");
}

WordDocument ApplicationState::open(const std::string& path)
{
    require();
    // The Document is shared, so each WordDocument handle keeps it alive after the application
    // drops it. If Document::open throws, nothing is pushed and the list stays as it was.
    m_documents.push_back(std::make_shared<Document>(Document::open(path)));
    // back() is the document just added, so ActiveDocument returns this one until another is
    // opened.
    return WordDocument(m_documents.back());
}

WordDocument ApplicationState::active()
{
    require();
    if (m_documents.empty())
        throw Error("No document is open.");
    return WordDocument(m_documents.back());
}

void ApplicationState::quit()
{
    // Each document is closed before the list is cleared, so handles that still hold it see a
    // closed document rather than merely outliving the application's reference.
    for (const auto& document : m_documents)
        document->close();
    m_documents.clear();
    m_ended = true;
}

WordDocument DocumentCollection::Open(const std::string& path)
{
    return m_application->open(path);
}

WordApplication::WordApplication() : m_state(std::make_shared<ApplicationState>()) {}

WordApplication::~WordApplication()
{
    // This calls quit() without require(), so destroying an application that already quit does not
    // throw.
    m_state->quit();
}

std::string WordApplication::name() const
{
    // The name is constant, but the check still makes name() throw after Quit, like every other
    // call.
    m_state->require();
    return "Corvanel Document Engine";
}

DocumentCollection WordApplication::Documents()
{
    m_state->require();
    return DocumentCollection(m_state);
}

void WordApplication::setDisplayAlerts(bool display)
{
    m_state->require();
    m_state->displayAlerts = display;
}

bool WordApplication::DisplayAlerts() const
{
    m_state->require();
    return m_state->displayAlerts;
}

WordDocument WordApplication::ActiveDocument()
{
    // active() runs require() itself before looking at the document list.
    return m_state->active();
}

void WordApplication::Quit()
{
    // require() comes first, so a second Quit throws instead of quietly repeating the close.
    m_state->require();
    m_state->quit();
}

} // namespace engine
