// Corvanel's document engine as a library: open a Word document, accept or reject all of its tracked
// changes, save a clean copy.
//
//     engine::Document document = engine::Document::open("draft.docx");
//     document.clean({.mode = engine::Mode::Reject, .turnOffTracking = true});
//     document.save("clean.docx");
//
// Every failing call throws engine::Error; its what() names the file and says what is wrong. A document is
// read when it is opened and never written: save() writes a new file beside the target and renames it over
// the target once it is complete and flushed, so a failed save leaves the target as it was.
#pragma once

#include "engine/Basics.h"
#include "engine/package/AtomicFile.h"

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Backend;

// What is done with every tracked change.
enum class Mode { Accept, Reject };

// What clean() does besides accepting or rejecting every tracked change of every story.
struct CleanOptions
{
    Mode mode = Mode::Accept;
    bool turnOffTracking = false;  // stop tracking new edits
    bool removeFrames = false;     // take text out of frames, keeping it in place; tables stop floating
    bool removeProtection = false; // lift editing protection; a password-protected document throws
    // After the tracked changes: every comment with its marks and the parts only comments use.
    bool removeComments = false;
    // After the tracked changes: authors' names, the people part and the properties naming people.
    bool removePersonalInfo = false;
};

// What clean() did besides applying the tracked changes.
struct CleanResult
{
    std::size_t framesRemoved = 0;
    bool trackingTurnedOff = false;
    bool protectionRemoved = false;
    std::size_t commentsRemoved = 0;
    bool personalInfoRemoved = false;
};

// Tracked changes per kind of story.
struct RevisionCounts
{
    std::size_t main = 0; // the body, text boxes included
    std::size_t headersAndFooters = 0;
    std::size_t footnotes = 0;
    std::size_t endnotes = 0;
    std::size_t comments = 0;
    std::size_t stylesAndNumbering = 0; // recorded changes of style and list definitions

    std::size_t total() const
    {
        return main + headersAndFooters + footnotes + endnotes + comments + stylesAndNumbering;
    }
};

// Tracked changes of one story by what they change.
struct ChangeKinds
{
    std::size_t insertions = 0;
    std::size_t deletions = 0;
    std::size_t moves = 0;      // both ends of a move, and moved custom-XML ranges
    std::size_t formatting = 0; // recorded earlier properties of text, paragraphs, sections, tables, lists
    std::size_t tableRows = 0;  // inserted or deleted rows
    std::size_t tableCells = 0; // inserted, deleted or merged cells
    std::size_t other = 0;      // conflicts from merged documents

    std::size_t total() const { return insertions + deletions + moves + formatting + tableRows + tableCells + other; }
};

// The stories inspect() tells apart. Text boxes are those of the main text; styles and numbering are the
// definitions' own recorded changes.
enum class StoryKind { Main, Headers, Footers, Footnotes, Endnotes, Comments, TextBoxes, Styles, Numbering };
inline constexpr std::size_t kStoryKinds = 9;
// A stable lower-camel-case name: "main", "headers", ..., "textBoxes", "styles", "numbering".
const char* StoryKindName(StoryKind kind);

// A name a document holds, and where: "revisions" (authors of tracked changes), "comments" (comment
// authors), "commentInitials", "creator" and "lastModifiedBy" (core properties), "people" (the people
// part), "company" and "manager" (app properties).
struct Person
{
    std::string name;
    std::vector<std::string> where; // each once
};

// What a document holds, as inspect() reports it. A back end that cannot tell a field leaves it empty.
struct Contents
{
    RevisionCounts revisions;
    std::size_t comments = 0;
    std::size_t frames = 0;
    std::size_t sections = 0;
    bool trackingOn = false;
    Protection protection = Protection::None;
    bool protectionHasPassword = false;
    // The same tracked changes by story and kind, indexed by StoryKind.
    std::array<ChangeKinds, kStoryKinds> changes{};
    std::vector<Person> people;                // distinct names, in the order first found
    std::size_t hiddenText = 0;                // runs and paragraph marks formatted as hidden, in every story
    std::vector<std::string> variables;        // names of the document variables
    std::vector<std::string> customProperties; // names of the custom properties

    const ChangeKinds& changesIn(StoryKind kind) const { return changes[static_cast<std::size_t>(kind)]; }
    ChangeKinds& changesIn(StoryKind kind) { return changes[static_cast<std::size_t>(kind)]; }
};

// One open document. Moving it is cheap; it cannot be copied.
class Document
{
public:
    // Opens the document at path with the back end for its real format (the name's extension does not
    // matter); throws Error naming the file when it is not a document the engine reads, or is damaged.
    static Document open(const std::string& path);

    Document(Document&&) noexcept;
    Document& operator=(Document&&) noexcept;
    ~Document();

    const std::string& path() const;
    Contents inspect() const;
    // What open(path).inspect() tells, from an opening for reading alone that parses each part once.
    static Contents inspectFile(const std::string& path);
    // Accepts or rejects every tracked change of every story, doing first what the options ask.
    CleanResult clean(const CleanOptions& options);
    // Writes the document to path atomically; the file it was opened from is never written unless it is path.
    void save(const std::string& path);
    // save() in two steps: the copy is written and flushed now, and replaces path when committed.
    package::StagedFile stage(const std::string& path);

    // The single steps clean() is made of, for callers that take them one at a time.

    // Editing protection. unprotect() throws when a password is set.
    Protection protection() const;
    void unprotect();
    bool tracking() const;
    // Turning tracking on throws for a document with no settings to record it in.
    void setTracking(bool on);

    // Frames of the main text, in document order. A FrameRef stays valid while frames are removed, and
    // lapses (calls on it throw) once tracked changes are applied to the main text.
    using FrameRef = std::size_t;
    std::size_t frameCount();
    FrameRef frame(std::size_t index); // from 0
    bool frameInTable(FrameRef frame);
    // Removes the frame, keeping its text in place.
    void removeFrame(FrameRef frame);
    // Makes the table around the frame stop floating, which removes the frames in its cells too.
    void unwrapTableAround(FrameRef frame);

    // Stories are named by the back end; an empty name stands for a header or footer a section lacks.
    using Story = std::string;
    // Every story but headers and footers that sections use: body, notes, comments, styles, numbering.
    std::vector<Story> documentStories();
    std::size_t sectionCount();
    // The header (or footer) of section index (from 0) of kind 1 primary, 2 first page, 3 even pages.
    Story headerFooter(std::size_t section, bool footer, int kind);
    // Accepts or rejects every tracked change in the stories; with the body among them, notes and comments
    // whose references are gone go too.
    void applyRevisions(const std::vector<Story>& stories, Mode mode);

    // Removes every comment: its range marks and references in every story, the comments part, the
    // parts kept beside it, and the people part unless tracked changes still name people. Returns the
    // number of comments removed.
    std::size_t removeComments();
    // Empties the document properties' creator and last-modified-by, removes company and manager, gives
    // every comment and tracked-change author the name "Author" without initials, removes the people
    // part and has the word processor keep personal information out of later saves. True when anything
    // changed.
    bool removePersonalInfo();

    // Releases the document; every later call but path() throws.
    void close();
    // Throws the Error any call on a closed document throws.
    void requireOpen() const;

private:
    explicit Document(std::unique_ptr<Backend> backend);
    std::unique_ptr<Backend> m_backend;
};

// Documents in the formats LibreOffice reads for the engine (.doc, .dot, .rtf, .odt) opened while an
// OfficeBatch exists share one LibreOffice, started for the first of them, one document at a time, and
// ended with the last OfficeBatch. Without one, each such document starts its own.
class OfficeBatch
{
public:
    OfficeBatch();
    OfficeBatch(const OfficeBatch&) = delete;
    OfficeBatch& operator=(const OfficeBatch&) = delete;
    ~OfficeBatch();

private:
    std::shared_ptr<void> m_session;
};

// Why the document at path cannot be opened on this machine because what it needs (LibreOffice or
// Corvanel's bridge to it) is missing, naming what to install; empty when nothing is missing or the file
// is not such a document. The text names no file.
std::string MissingOfficeFor(const std::string& path);

} // namespace engine
