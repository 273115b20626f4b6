// The word-processor object model the program drives: an adapter over engine::Document (Engine.h).
// Objects are small handles into the application that created them; after Quit every call on them throws.
#pragma once

#include "engine/Engine.h"
#include "engine/package/AtomicFile.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// Information() query: is the range within a table?
inline constexpr int wdWithInTable = 12;
// ProtectionType values.
inline constexpr int wdNoProtection = static_cast<int>(Protection::None);
inline constexpr int wdAllowOnlyRevisions = static_cast<int>(Protection::TrackedChangesOnly);
inline constexpr int wdAllowOnlyComments = static_cast<int>(Protection::CommentsOnly);
inline constexpr int wdAllowOnlyFormFields = static_cast<int>(Protection::FormFieldsOnly);
inline constexpr int wdAllowOnlyReading = static_cast<int>(Protection::ReadOnly);

class ApplicationState;

// The tracked changes of one scope: a whole document (every story but headers and footers) or one
// header or footer.
class RevisionSet
{
public:
    void AcceptAll();
    void RejectAll();

private:
    friend class WordDocument;
    friend class WordRange;
    RevisionSet(std::shared_ptr<Document> document, std::vector<Document::Story> parts)
        : m_document(std::move(document)), m_parts(std::move(parts))
    {
    }
    std::shared_ptr<Document> m_document;
    std::vector<Document::Story> m_parts; // the stories this scope covers
};

class TableRows
{
public:
    // False takes the table out of text wrapping (it no longer floats).
    void setWrapAroundText(bool wrap);

private:
    friend class WordTable;
    TableRows(std::shared_ptr<Document> document, Document::FrameRef frame)
        : m_document(std::move(document)), m_frame(frame)
    {
    }
    std::shared_ptr<Document> m_document;
    Document::FrameRef m_frame; // a frame inside the table
};

class WordTable
{
public:
    TableRows Rows();

private:
    friend class WordRange;
    WordTable(std::shared_ptr<Document> document, Document::FrameRef frame)
        : m_document(std::move(document)), m_frame(frame)
    {
    }
    std::shared_ptr<Document> m_document;
    Document::FrameRef m_frame; // a frame inside the table
};

// A stretch of a story: a frame's paragraphs or a whole header or footer.
class WordRange
{
public:
    // Answers an information query; only wdWithInTable is known, others throw.
    bool Information(int query) const;
    // Table number index (from 1) enclosing the range; throws when there is none.
    WordTable Tables(int index);
    RevisionSet Revisions();

private:
    friend class WordFrame;
    friend class WordHeaderFooter;
    WordRange(std::shared_ptr<Document> document, Document::Story story, std::size_t frame)
        : m_document(std::move(document)), m_story(std::move(story)), m_frame(frame)
    {
    }
    std::shared_ptr<Document> m_document;
    Document::Story m_story;
    std::size_t m_frame; // the frame the range covers, or the whole story
};

class WordFrame
{
public:
    WordRange Range();
    // Removes the frame's positioning and keeps its text in place.
    void Delete();

private:
    friend class FrameCollection;
    WordFrame(std::shared_ptr<Document> document, Document::FrameRef frame)
        : m_document(std::move(document)), m_frame(frame)
    {
    }
    std::shared_ptr<Document> m_document;
    Document::FrameRef m_frame;
};

class FrameCollection
{
public:
    int count() const;
    // Frame index, counted from 1 in document order.
    WordFrame operator()(int index);

private:
    friend class WordDocument;
    explicit FrameCollection(std::shared_ptr<Document> document) : m_document(std::move(document)) {}
    std::shared_ptr<Document> m_document;
};

class WordHeaderFooter
{
public:
    WordRange Range();

private:
    friend class HeaderFooterCollection;
    WordHeaderFooter(std::shared_ptr<Document> document, Document::Story story)
        : m_document(std::move(document)), m_story(std::move(story))
    {
    }
    std::shared_ptr<Document> m_document;
    Document::Story m_story; // empty when the section has no such header or footer
};

class HeaderFooterCollection
{
public:
    // 1 primary, 2 first page, 3 even pages.
    WordHeaderFooter Item(int index);

private:
    friend class WordSection;
    HeaderFooterCollection(std::shared_ptr<Document> document, std::size_t section, bool footers)
        : m_document(std::move(document)), m_section(section), m_footers(footers)
    {
    }
    std::shared_ptr<Document> m_document;
    std::size_t m_section;
    bool m_footers;
};

class WordSection
{
public:
    HeaderFooterCollection Headers();
    HeaderFooterCollection Footers();

private:
    friend class SectionCollection;
    WordSection(std::shared_ptr<Document> document, std::size_t section)
        : m_document(std::move(document)), m_section(section)
    {
    }
    std::shared_ptr<Document> m_document;
    std::size_t m_section;
};

class SectionCollection
{
public:
    int count() const;
    // Section index, counted from 1.
    WordSection Item(int index);

private:
    friend class WordDocument;
    explicit SectionCollection(std::shared_ptr<Document> document) : m_document(std::move(document)) {}
    std::shared_ptr<Document> m_document;
};

class WordDocument
{
public:
    // File name without its folder.
    std::string name() const;
    int ProtectionType() const;
    // Removes protection that has no password; throws when a password is set.
    void Unprotect();
    FrameCollection Frames();
    RevisionSet Revisions();
    SectionCollection Sections();
    void setTrackRevisions(bool track);
    bool TrackRevisions() const;
    // Removes every comment with its marks and the parts only comments use.
    void DeleteAllComments();
    // Takes people's names out: authors, document properties, the people part.
    void RemovePersonalInformation();
    // Writes the document to path atomically; the source file is never written unless it is path.
    void SaveAs(const std::string& path);
    // SaveAs in two steps: the copy is written and flushed now, and replaces path when committed.
    package::StagedFile StageSaveAs(const std::string& path);

private:
    friend class ApplicationState;
    explicit WordDocument(std::shared_ptr<Document> document) : m_document(std::move(document)) {}
    std::shared_ptr<Document> m_document;
};

class DocumentCollection
{
public:
    // Opens a .docx, .docm, .dotx or .dotm package for reading; throws Error for anything else.
    WordDocument Open(const std::string& path);

private:
    friend class WordApplication;
    explicit DocumentCollection(std::shared_ptr<ApplicationState> application) : m_application(std::move(application))
    {
    }
    std::shared_ptr<ApplicationState> m_application;
};

// One instance of the word processor, owned by the call that created it.
class WordApplication
{
public:
    WordApplication();
    ~WordApplication();
    WordApplication(const WordApplication&) = delete;
    WordApplication& operator=(const WordApplication&) = delete;

    // The application's name, as a running-application lookup would report it.
    std::string name() const;
    DocumentCollection Documents();
    void setDisplayAlerts(bool display);
    bool DisplayAlerts() const;
    // The most recently opened document; throws when none is open.
    WordDocument ActiveDocument();
    // Ends the instance and releases every document it opened; later calls throw.
    void Quit();

private:
    std::shared_ptr<ApplicationState> m_state;
};

// One process of the user's, as the process list shows it.
struct ProcessInfo
{
    int pid = 0;
    std::string executable;  // file name of the program, e.g. "soffice.bin" or "WINWORD.EXE"
    std::string commandLine; // arguments joined by spaces
};

// Reads the current user's processes; replaced in tests.
class ProcessList
{
public:
    virtual ~ProcessList() = default;
    virtual std::vector<ProcessInfo> currentUserProcesses() = 0;
};

// How the program reaches a word processor: the seam tests replace to make creation fail.
class Automation
{
public:
    virtual ~Automation() = default;
    // Creates a new application of its own; throws Error when none can be created.
    virtual std::unique_ptr<WordApplication> CreateApplication() = 0;
    // The name of a word processor already running for the user ("Microsoft Word" for Word),
    // or nothing when none runs.
    virtual std::optional<std::string> RunningApplicationName() = 0;
};

// The real seam: applications from Corvanel's engine, running ones from the process list.
class NativeAutomation : public Automation
{
public:
    explicit NativeAutomation(std::shared_ptr<ProcessList> processes = nullptr);
    std::unique_ptr<WordApplication> CreateApplication() override;
    std::optional<std::string> RunningApplicationName() override;

private:
    std::shared_ptr<ProcessList> m_processes;
};

} // namespace engine
