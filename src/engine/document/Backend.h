// The seam behind engine::Document: one back end per document format, chosen by what the file really is.
#pragma once

#include "engine/Engine.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

// One open document of one format; engine::Document forwards its single steps here.
class Backend
{
public:
    virtual ~Backend() = default;

    virtual const std::string& path() const = 0;
    virtual Contents inspect() = 0;

    virtual Protection protection() = 0;
    virtual void unprotect() = 0;
    virtual bool tracking() = 0;
    virtual void setTracking(bool on) = 0;

    virtual std::size_t frameCount() = 0;
    virtual Document::FrameRef frame(std::size_t index) = 0;
    virtual bool frameInTable(Document::FrameRef frame) = 0;
    virtual void removeFrame(Document::FrameRef frame) = 0;
    virtual void unwrapTableAround(Document::FrameRef frame) = 0;

    virtual std::vector<Document::Story> documentStories() = 0;
    virtual std::size_t sectionCount() = 0;
    virtual Document::Story headerFooter(std::size_t section, bool footer, int kind) = 0;
    virtual void applyRevisions(const std::vector<Document::Story>& stories, Mode mode) = 0;

    // Back ends that cannot take people's traces out say so.
    virtual std::size_t removeComments();
    virtual bool removePersonalInfo();
    // What the documents of this back end are called in messages: "DOC" for "a.doc".
    virtual std::string formatName() const;

    virtual package::StagedFile stage(const std::string& target) = 0;
    virtual void close() = 0;
    virtual void requireOpen() const = 0;
};

// Opens path with the back end for its real format; throws Error naming the file and what it is when no
// back end reads it.
std::unique_ptr<Backend> OpenBackend(const std::string& path);

} // namespace engine
