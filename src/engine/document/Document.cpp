// engine::Document: the whole-document clean, built from the single steps of the back end.
#include "engine/Engine.h"
#include "engine/document/Backend.h"
#include "engine/document/OoxmlBackend.h"
#include "engine/package/FormatDetection.h"

#include <algorithm>

namespace engine {

namespace {

constexpr int kHeaderFooterKinds = 3; // primary, first page, even pages

} // namespace

const char* StoryKindName(StoryKind kind)
{
    static constexpr const char* kNames[kStoryKinds] = {"main",     "headers",   "footers", "footnotes", "endnotes",
                                                        "comments", "textBoxes", "styles",  "numbering"};
    return kNames[static_cast<std::size_t>(kind)];
}

std::unique_ptr<Backend> OpenBackend(const std::string& path)
{
    // Zip packages are the only format read so far; for anything else this says what the file is.
    // Back ends for other formats go before it.
    package::RequireZipPackage(path);
    return std::make_unique<OoxmlBackend>(path);
}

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
    return m_backend->path();
}

Contents Document::inspect() const
{
    return m_backend->inspect();
}

CleanResult Document::clean(const CleanOptions& options)
{
    CleanResult result;
    if (options.removeProtection && protection() != Protection::None) {
        unprotect();
        result.protectionRemoved = true;
    }
    if (options.removeFrames) {
        // A step that leaves the count where it was would repeat forever on the same frame.
        for (std::size_t count = frameCount(), last = count + 1; count > 0 && count < last;
             last = count, count = frameCount()) {
            const FrameRef first = frame(0);
            if (frameInTable(first))
                unwrapTableAround(first);
            else
                removeFrame(first);
            result.framesRemoved += count - std::min(count, frameCount());
        }
    }
    applyRevisions(documentStories(), options.mode);
    for (std::size_t section = 0, count = sectionCount(); section < count; ++section)
        for (const bool footer : {false, true})
            for (int kind = 1; kind <= kHeaderFooterKinds; ++kind)
                applyRevisions({headerFooter(section, footer, kind)}, options.mode);
    if (options.turnOffTracking && tracking()) {
        setTracking(false);
        result.trackingTurnedOff = true;
    }
    return result;
}

void Document::save(const std::string& path)
{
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

void Document::close()
{
    m_backend->close();
}

void Document::requireOpen() const
{
    m_backend->requireOpen();
}

} // namespace engine
