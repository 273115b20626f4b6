// engine::Document: the whole-document clean, built from the single steps of the back end.
#include "engine/Engine.h"
#include "engine/document/Backend.h"
#include "engine/document/LegacyBackend.h"
#include "engine/document/OoxmlBackend.h"
#include "engine/office/OfficeSession.h"
#include "engine/package/FormatDetection.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace engine {

namespace {

// The header and footer loop in clean counts kinds from 1 up to this value, so kind 0 is never
// asked for.
constexpr int kHeaderFooterKinds = 3; // primary, first page, even pages

} // namespace

// A back end that cannot remove comments ends here: the Error names the file and its format, and
// clean passes it on to its caller uncaught.
std::size_t Backend::removeComments()
{
    throw Error(package::Quoted(path()) + ": removing comments is not available for " + formatName() + " documents.");
}

bool Backend::removePersonalInfo()
{
    throw Error(package::Quoted(path()) + ": removing personal information is not available for " + formatName() +
                " documents.");
}

// Builds the name from the path's extension, upper-cased without its dot: "report.doc" gives
// "DOC"; a path with no extension, or only a dot, gives "such", so the message reads "not
// available for such documents".
std::string Backend::formatName() const
{
    std::string name = std::filesystem::path(path()).extension().string();
    if (name.size() < 2)
        return "such";
    name.erase(0, 1);
    for (char& c : name)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

const char* StoryKindName(StoryKind kind)
{
    // A kind's numeric value is its index here, so the names must follow the enum's order.
    static constexpr const char* kNames[kStoryKinds] = {"main",     "headers",   "footers", "footnotes", "endnotes",
                                                        "comments", "textBoxes", "styles",  "numbering"};
    return kNames[static_cast<std::size_t>(kind)];
}

std::unique_ptr<Backend> OpenBackend(const std::string& path)
{
    // Packages get the OOXML back end; every other detected format goes to the legacy back end,
    // which is told which one it is.
    const package::FileFormat format = package::DetectFormat(path);
    if (format == package::FileFormat::Package)
        return std::make_unique<OoxmlBackend>(path);
    return std::make_unique<LegacyBackend>(path, format);
}

std::string MissingOfficeFor(const std::string& path)
{
    // An empty answer means nothing is known to be missing: a package needs no office
    // installation, and a file whose format cannot be detected reports nothing here.
    try {
        const package::FileFormat format = package::DetectFormat(path);
        return format == package::FileFormat::Package ? std::string()
                                                      : office::FindInstallation(LegacyKind(format)).problem;
    } catch (const Error&) {
        return {};
    }
}

OfficeBatch::OfficeBatch() : m_session(office::Session::Shared()) {}
OfficeBatch::~OfficeBatch() = default;

Document Document::open(const std::string& path)
{
    return Document(OpenBackend(path));
}

Document::Document(std::unique_ptr<Backend> backend) : m_backend(std::move(backend)) {}
Document::Document(Document&&) noexcept = default;
Document& Document::operator=(Document&&) noexcept = default;
Document::~Document() = default;

const std::string& Document::path() const
{
    // Each accessor from here on forwards to the back end that the Document owns.
    return m_backend->path();
}

Contents Document::inspect() const
{
    return m_backend->inspect();
}

Contents Document::inspectFile(const std::string& path)
{
    // A package is inspected straight from its file without opening a Document; other formats are
    // opened through their back end first.
    if (package::DetectFormat(path) == package::FileFormat::Package)
        return OoxmlBackend::inspectFile(path);
    return open(path).inspect();
}

CleanResult Document::clean(const CleanOptions& options)
{
    // The steps run in a fixed order: protection comes off before anything is edited, frames go
    // before revisions, comments after revisions, and tracking is switched off last.
    CleanResult result;
    if (options.removeProtection && protection() != Protection::None) {
        unprotect();
        result.protectionRemoved = true;
    }
    if (options.removeFrames) {
        // A step that leaves the count where it was would repeat forever on the same frame.
        for (std::size_t count = frameCount(), last = count + 1; count > 0 && count < last;
             last = count, count = frameCount()) {
            // Each pass works on the first frame left and reads the count again; with 3 frames and
            // a step that removes one, count goes 3, 2, 1, 0.
            const FrameRef first = frame(0);
            if (frameInTable(first))
                unwrapTableAround(first);
            else
                removeFrame(first);
            // min keeps the sum from wrapping when a step adds frames: from 3 to 2 it adds 1, from
            // 3 to 4 it adds 0, and the loop then stops because 4 is not below 3.
            result.framesRemoved += count - std::min(count, frameCount());
        }
    }
    applyRevisions(documentStories(), options.mode);
    // Every section's headers and then footers, kinds 1 to 3, are applied one story per call.
    for (std::size_t section = 0, count = sectionCount(); section < count; ++section)
        for (const bool footer : {false, true})
            for (int kind = 1; kind <= kHeaderFooterKinds; ++kind)
                applyRevisions({headerFooter(section, footer, kind)}, options.mode);
    // Comments whose anchors the revisions took away are gone by now, by the rule for them.
    if (options.removeComments)
        result.commentsRemoved = removeComments();
    if (options.removePersonalInfo)
        result.personalInfoRemoved = removePersonalInfo();
    // Only switched off when it was on, so the result reports just the changes actually made.
    if (options.turnOffTracking && tracking()) {
        setTracking(false);
        result.trackingTurnedOff = true;
    }
    return result;
}

void Document::save(const std::string& path)
{
    // The file is written through a staged copy and put in place only by commit.
    stage(path).commit();
}

package::StagedFile Document::stage(const std::string& path)
{
    return m_backend->stage(path);
}

Protection Document::protection() const
{
    return m_backend->protection();
}

void Document::unprotect()
{
    m_backend->unprotect();
}

bool Document::tracking() const
{
    return m_backend->tracking();
}

void Document::setTracking(bool on)
{
    m_backend->setTracking(on);
}

std::size_t Document::frameCount()
{
    return m_backend->frameCount();
}

Document::FrameRef Document::frame(std::size_t index)
{
    return m_backend->frame(index);
}

bool Document::frameInTable(FrameRef frame)
{
    return m_backend->frameInTable(frame);
}

void Document::removeFrame(FrameRef frame)
{
    m_backend->removeFrame(frame);
}

void Document::unwrapTableAround(FrameRef frame)
{
    m_backend->unwrapTableAround(frame);
}

std::vector<Document::Story> Document::documentStories()
{
    return m_backend->documentStories();
}

std::size_t Document::sectionCount()
{
    return m_backend->sectionCount();
}

Document::Story Document::headerFooter(std::size_t section, bool footer, int kind)
{
    return m_backend->headerFooter(section, footer, kind);
}

void Document::applyRevisions(const std::vector<Story>& stories, Mode mode)
{
    m_backend->applyRevisions(stories, mode);
}

std::size_t Document::removeComments()
{
    return m_backend->removeComments();
}

bool Document::removePersonalInfo()
{
    return m_backend->removePersonalInfo();
}

void Document::close()
{
    m_backend->close();
}

void Document::requireOpen() const
{
    m_backend->requireOpen();
}

} // namespace engine
