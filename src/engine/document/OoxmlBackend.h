// The back end for Word's zipped XML packages (.docx, .docm, .dotx, .dotm), on Corvanel's own engine.
#pragma once

#include "engine/document/Backend.h"

#include <memory>

namespace engine {

class DocumentState;

class OoxmlBackend : public Backend
{
public:
    explicit OoxmlBackend(const std::string& path);
    ~OoxmlBackend() override;

    const std::string& path() const override;
    Contents inspect() override;
    // Document::inspectFile for a package: each part parsed once, the headers and footers while opening.
    static Contents inspectFile(const std::string& path);

    Protection protection() override;
    void unprotect() override;
    bool tracking() override;
    void setTracking(bool on) override;

    std::size_t frameCount() override;
    Document::FrameRef frame(std::size_t index) override;
    bool frameInTable(Document::FrameRef frame) override;
    void removeFrame(Document::FrameRef frame) override;
    void unwrapTableAround(Document::FrameRef frame) override;

    std::vector<Document::Story> documentStories() override;
    std::size_t sectionCount() override;
    Document::Story headerFooter(std::size_t section, bool footer, int kind) override;
    void applyRevisions(const std::vector<Document::Story>& stories, Mode mode) override;

    std::size_t removeComments() override;
    bool removePersonalInfo() override;

    package::StagedFile stage(const std::string& target) override;
    void close() override;
    void requireOpen() const override;

private:
    std::unique_ptr<DocumentState> m_state;
};

} // namespace engine
