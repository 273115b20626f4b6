// The back end for .doc, .dot, .rtf and .odt documents: LibreOffice, run headless, through the bridge program.
#pragma once

#include "engine/document/Backend.h"
#include "engine/package/FormatDetection.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

namespace office {
class Session;
}

class LegacyBackend : public Backend
{
public:
    LegacyBackend(const std::string& path, package::FileFormat format);
    ~LegacyBackend() override;

    const std::string& path() const override;
    Contents inspect() override;

    Protection protection() override;
    void unprotect() override;
    bool tracking() override;
    void setTracking(bool on) override;

    std::size_t frameCount() override;
    Document::FrameRef frame(std::size_t index) override;
    bool frameInTable(Document::FrameRef frame) override;
    void removeFrame(Document::FrameRef frame) override;
    void unwrapTableAround(Document::FrameRef frame) override;

    // LibreOffice keeps the changes of every story in one list: one story stands for the whole document.
    std::vector<Document::Story> documentStories() override;
    std::size_t sectionCount() override;
    Document::Story headerFooter(std::size_t section, bool footer, int kind) override;
    void applyRevisions(const std::vector<Document::Story>& stories, Mode mode) override;

    package::StagedFile stage(const std::string& target) override;
    void close() override;
    void requireOpen() const override;

    // The body text as LibreOffice reads it, paragraphs on lines of their own; for tests.
    std::string text();

private:
    using Fields = std::map<std::string, std::string>;
    Fields call(const std::vector<std::string>& request, const std::string& failure);
    // The reply's key=value fields in their order; a key may come more than once.
    std::vector<std::pair<std::string, std::string>> exchange(const std::vector<std::string>& request,
                                                              const std::string& failure);
    // The session's reply; after the office stopped, once per document, the reply of a new office the
    // document was opened in again.
    std::vector<std::string> callRestartingOnce(const std::vector<std::string>& request);
    void setChanges(std::size_t total, const Fields& kinds);
    std::size_t count(const Fields& fields, const std::string& key) const;

    std::string m_path;
    std::string m_kind; // the documents of this format, as messages name them
    std::shared_ptr<office::Session> m_session;
    std::shared_ptr<void> m_lease;                 // the session's one open document, from open to close
    std::string m_lost;                            // why the office lost the document, once it has
    std::vector<std::vector<std::string>> m_steps; // the requests that changed the document, in order
    bool m_restarted = false;
    Contents m_contents;
    bool m_applied = false;
};

// The documents of a format LibreOffice reads for the engine, as messages name them ("Word 97 documents").
std::string LegacyKind(package::FileFormat format);

} // namespace engine
