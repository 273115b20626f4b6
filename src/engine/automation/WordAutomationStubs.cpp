// Placeholder bodies for the object model until the engine fills them in.
#include "engine/WordAutomation.h"
#include "engine/automation/ApplicationState.h"

namespace engine {

namespace {
// [[noreturn]] lets the non-void bodies below end with this call and no return statement. Every
// body that calls it throws Error.
[[noreturn]] void notYet()
{
    throw Error("not implemented yet");
}
} // namespace

void RevisionSet::AcceptAll()
{
    notYet();
}
void RevisionSet::RejectAll()
{
    notYet();
}
void TableRows::setWrapAroundText(bool)
{
    notYet();
}
TableRows WordTable::Rows()
{
    notYet();
}
bool WordRange::Information(int) const
{
    notYet();
}
WordTable WordRange::Tables(int)
{
    notYet();
}
RevisionSet WordRange::Revisions()
{
    notYet();
}
WordRange WordFrame::Range()
{
    notYet();
}
void WordFrame::Delete()
{
    notYet();
}
int FrameCollection::count() const
{
    notYet();
}
WordFrame FrameCollection::operator()(int)
{
    notYet();
}
WordRange WordHeaderFooter::Range()
{
    notYet();
}
WordHeaderFooter HeaderFooterCollection::Item(int)
{
    notYet();
}
HeaderFooterCollection WordSection::Headers()
{
    notYet();
}
HeaderFooterCollection WordSection::Footers()
{
    notYet();
}
int SectionCollection::count() const
{
    notYet();
}
WordSection SectionCollection::Item(int)
{
    notYet();
}
std::string WordDocument::name() const
{
    notYet();
}
int WordDocument::ProtectionType() const
{
    notYet();
}
void WordDocument::Unprotect()
{
    notYet();
}
FrameCollection WordDocument::Frames()
{
    notYet();
}
RevisionSet WordDocument::Revisions()
{
    notYet();
}
SectionCollection WordDocument::Sections()
{
    notYet();
}
void WordDocument::setTrackRevisions(bool)
{
    notYet();
}
bool WordDocument::TrackRevisions() const
{
    notYet();
}
void WordDocument::SaveAs(const std::string&)
{
    notYet();
}

WordDocument DocumentCollection::Open(const std::string& path)
{
    return m_application->open(path);
}

WordApplication::WordApplication() : m_state(std::make_unique<ApplicationState>()) {}
WordApplication::~WordApplication() = default;

namespace {
// A null state means Quit has run. Each call below except name() goes through here, so it throws
// after Quit.
ApplicationState& alive(const std::unique_ptr<ApplicationState>& state)
{
    if (!state)
        throw Error("The document engine has already been shut down.");
    return *state;
}
} // namespace

std::string WordApplication::name() const
{
    // No state check is made, so name() still answers after Quit.
    return "Corvanel Document Engine";
}
DocumentCollection WordApplication::Documents()
{
    return DocumentCollection(alive(m_state));
}
void WordApplication::setDisplayAlerts(bool display)
{
    alive(m_state).displayAlerts = display;
}
bool WordApplication::DisplayAlerts() const
{
    return alive(m_state).displayAlerts;
}
WordDocument WordApplication::ActiveDocument()
{
    return alive(m_state).active();
}
void WordApplication::Quit()
{
    // Resetting destroys the ApplicationState, whose destructor closes every document it opened. A
    // second Quit resets an already null pointer and does nothing.
    m_state.reset();
}

// The process list is kept exactly as given, null included; no default list is made.
NativeAutomation::NativeAutomation(std::shared_ptr<ProcessList> processes) : m_processes(std::move(processes)) {}
std::unique_ptr<WordApplication> NativeAutomation::CreateApplication()
{
    return std::make_unique<WordApplication>();
}
std::optional<std::string> NativeAutomation::RunningApplicationName()
{
    // This reports that no word processor is running, whatever processes exist.
    return std::nullopt;
}

} // namespace engine
