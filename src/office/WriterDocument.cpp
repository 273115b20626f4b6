/*
 * Opens one text document in LibreOffice from a private scratch copy and answers the protocol's
 * questions about it and its edits. The constructor copies the file and loads it hidden, with
 * macros never run, links not updated and every dialog refused. It then checks that the detected
 * filter is one of four text formats, and reloads once if the document asks to be opened
 * read-only. Later calls all work on m_model: reading counts, people and protection, switching
 * tracking, accepting or rejecting changes through dispatched commands, moving frame contents into
 * the body, and exporting. Exports go to fixed names in the office's scratch directory, from which
 * they are read, copied or renamed.
 */
#include "WriterDocument.h"

#include "Office.h"

#include <algorithm>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/beans/XPropertySetInfo.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/datatransfer/XTransferableSupplier.hpp>
#include <com/sun/star/document/MacroExecMode.hpp>
#include <com/sun/star/document/RedlineDisplayType.hpp>
#include <com/sun/star/document/UpdateDocMode.hpp>
#include <com/sun/star/document/XDocumentProperties.hpp>
#include <com/sun/star/document/XDocumentPropertiesSupplier.hpp>
#include <com/sun/star/document/XRedlinesSupplier.hpp>
#include <com/sun/star/frame/DispatchHelper.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XDispatchProvider.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/task/PasswordRequest.hpp>
#include <com/sun/star/task/XInteractionAbort.hpp>
#include <com/sun/star/task/XInteractionDisapprove.hpp>
#include <com/sun/star/task/XInteractionHandler.hpp>
#include <com/sun/star/text/ControlCharacter.hpp>
#include <com/sun/star/text/XParagraphCursor.hpp>
#include <com/sun/star/text/XTextCursor.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextField.hpp>
#include <com/sun/star/text/XTextFieldsSupplier.hpp>
#include <com/sun/star/text/XTextFrame.hpp>
#include <com/sun/star/text/XTextFramesSupplier.hpp>
#include <com/sun/star/text/XTextSectionsSupplier.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <com/sun/star/view/XSelectionSupplier.hpp>
#include <cppuhelper/implbase1.hxx>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <map>
#include <osl/file.hxx>
#include <rtl/ref.hxx>
#include <stdexcept>

namespace office {
namespace {

using css::uno::Any;
using css::uno::Reference;
using css::uno::Sequence;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

// Answers every question with "no": a load never waits for a dialog that nobody sees.
class RefusingHandler : public cppu::WeakImplHelper1<css::task::XInteractionHandler>
{
public:
    // Set when any request handed to this handler carries a PasswordRequest; load() reads it after
    // the load to report an encrypted file rather than a general failure.
    bool askedForPassword = false;

    // Selects the first Abort offered; failing that, the last Disapprove seen; with neither, it
    // selects nothing.
    void SAL_CALL handle(const Reference<css::task::XInteractionRequest>& request) override
    {
        css::task::PasswordRequest password;
        // The extraction succeeds only for a PasswordRequest, so other requests leave the flag as
        // it is.
        if (request->getRequest() >>= password)
            askedForPassword = true;
        Reference<css::task::XInteractionContinuation> disapprove;
        for (const auto& continuation : request->getContinuations()) {
            if (Reference<css::task::XInteractionAbort>(continuation, UNO_QUERY).is()) {
                continuation->select();
                return;
            }
            if (Reference<css::task::XInteractionDisapprove>(continuation, UNO_QUERY).is())
                disapprove = continuation;
        }
        if (disapprove.is())
            disapprove->select();
    }
};

// Builds one load or store argument from an ASCII name, e.g. property("Hidden", Any(true)).
css::beans::PropertyValue property(const char* name, const Any& value)
{
    css::beans::PropertyValue result;
    result.Name = rtl::OUString::createFromAscii(name);
    result.Value = value;
    return result;
}

// Packs the arguments, in their given order, into the Sequence that loadComponentFromURL and
// storeToURL take.
Sequence<css::beans::PropertyValue> properties(std::initializer_list<css::beans::PropertyValue> list)
{
    return Sequence<css::beans::PropertyValue>(list.begin(), static_cast<sal_Int32>(list.size()));
}

// Converts a filesystem path to a file URL, reading path.string() as UTF-8; a path the conversion
// rejects becomes a runtime_error for the caller of load, store or text.
rtl::OUString fileUrl(const std::filesystem::path& path)
{
    rtl::OUString url;
    const rtl::OUString system = rtl::OStringToOUString(path.string().c_str(), RTL_TEXTENCODING_UTF8);
    if (osl::FileBase::getFileURLFromSystemPath(system, url) != osl::FileBase::E_None)
        throw std::runtime_error("its path cannot be handed to LibreOffice");
    return url;
}

// The Writer filters of the four formats and the name the protocol gives each.
std::string formatOf(const rtl::OUString& filter)
{
    if (filter.equalsAscii("MS Word 97"))
        return "doc";
    if (filter.equalsAscii("MS Word 97 Vorlage"))
        return "dot";
    if (filter.equalsAscii("Rich Text Format"))
        return "rtf";
    if (filter.equalsAscii("writer8"))
        return "odt";
    // Any other filter, including an empty one when the load named none, yields the empty string,
    // which the constructor rejects as an unsupported document.
    return {};
}

// A null collection counts as zero items instead of throwing.
int countOf(const Reference<css::container::XIndexAccess>& items)
{
    return items.is() ? items->getCount() : 0;
}

} // namespace

// The copy must exist before load(), and the filter check runs before any settings are read, so a
// non-text document is closed and rejected with the filter it was read as.
WriterDocument::WriterDocument(Office& office, const std::filesystem::path& path) : m_office(office)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        throw std::runtime_error("it is not a readable file");
    // A private copy: the source is never locked, never changed, and never comes up read-only.
    auto extension = path.extension().string();
    // An extension longer than 16 characters is dropped and the scratch name is just "document";
    // ".docx" (5 characters) is kept, giving "document.docx".
    if (extension.size() > 16)
        extension.clear();
    m_copy = office.scratch() / ("document" + extension);
    // overwrite_existing lets this copy replace a file already at the same scratch name.
    std::filesystem::copy_file(path, m_copy, std::filesystem::copy_options::overwrite_existing, error);
    if (error)
        throw std::runtime_error("it cannot be read: " + error.message());
    // An empty copy is rejected before LibreOffice sees it; a failing file_size call returns its
    // error value rather than zero, so it is not reported as empty.
    if (std::filesystem::file_size(m_copy, error) == 0)
        throw std::runtime_error("it is empty");

    load();
    m_format = formatOf(m_filter);
    // Both conditions must hold: a filter name from the four known ones and a model that is a text
    // document.
    if (m_format.empty() || !Reference<css::text::XTextDocument>(m_model, UNO_QUERY).is()) {
        // A non-empty filter name is appended to the message in quotes; an empty one adds nothing.
        const std::string filter = m_filter.toUtf8().getStr();
        closeModel();
        throw std::runtime_error("LibreOffice does not read it as a Word 97, RTF or ODF text document" +
                                 (filter.empty() ? std::string() : " (it reads it as \"" + filter + "\")"));
    }
    // A document that asks to be opened read-only comes up read-only whatever the load says, and then
    // ignores Accept All without a word. It is loaded again from a copy without the request, which goes
    // back into what is stored unless the protection is lifted.
    try {
        // m_loadReadonly records the document's own request for the life of the object: store()
        // writes it back and protection() reports it.
        settings()->getPropertyValue("LoadReadonly") >>= m_loadReadonly;
        if (m_loadReadonly) {
            // Clearing the flag before storing makes the stored file open editable; that file
            // replaces m_copy and is loaded again, so the second load() sees no request.
            settings()->setPropertyValue("LoadReadonly", Any(false));
            const auto editable = office.scratch() / ("editable" + extension);
            storeAs(editable);
            closeModel();
            std::filesystem::rename(editable, m_copy);
            load();
        }
    } catch (...) {
        // Any failure during the reload closes whatever model is open and deletes the copy before
        // rethrowing, since a constructor that throws never runs the destructor.
        closeModel();
        std::filesystem::remove(m_copy, error);
        throw;
    }
}

void WriterDocument::load()
{
    // The rtl::Reference keeps the handler alive here after LibreOffice lets go of it, so
    // askedForPassword can still be read after the load.
    rtl::Reference<RefusingHandler> handler = new RefusingHandler;
    const auto arguments = properties({
        property("Hidden", Any(true)),
        property("ReadOnly", Any(false)),
        property("MacroExecutionMode", Any(css::document::MacroExecMode::NEVER_EXECUTE)),
        property("UpdateDocMode", Any(css::document::UpdateDocMode::NO_UPDATE)),
        property("InteractionHandler", Any(Reference<css::task::XInteractionHandler>(handler.get()))),
    });
    Reference<css::lang::XComponent> component;
    try {
        Reference<css::frame::XComponentLoader> loader(m_office.desktop(), UNO_QUERY_THROW);
        // "_blank" with Hidden set opens the document in a new, invisible frame.
        component = loader->loadComponentFromURL(fileUrl(m_copy), "_blank", 0, arguments);
    } catch (const css::lang::DisposedException&) {
        throw; // the office is gone, not the document's fault
    } catch (const css::uno::Exception&) {
        // The reason is given below.
    }
    // UNO_QUERY leaves m_model null when the load threw or returned a component that is not a
    // model.
    m_model.set(component, UNO_QUERY);
    // The password check comes before the null check: whether or not a model came back, an
    // encrypted file is reported as encrypted.
    if (handler->askedForPassword) {
        closeModel();
        throw std::runtime_error("it is encrypted with a password");
    }
    if (!m_model.is())
        throw std::runtime_error("LibreOffice cannot open it");
    // The detected filter is read back from the load arguments; m_filter keeps its previous value
    // when no FilterName is among them.
    for (const auto& argument : m_model->getArgs()) {
        if (argument.Name.equalsAscii("FilterName"))
            argument.Value >>= m_filter;
    }
}

// m_model is cleared even when close throws, so a later call or the destructor does nothing more.
void WriterDocument::closeModel()
{
    if (m_model.is()) {
        try {
            Reference<css::util::XCloseable>(m_model, UNO_QUERY_THROW)->close(true);
        } catch (const css::uno::Exception&) {
            // A document that will not close goes with the office.
        }
    }
    m_model.clear();
}

// Closes the model before removing the copy it was loaded from; a removal error is ignored.
WriterDocument::~WriterDocument()
{
    closeModel();
    std::error_code ignored;
    std::filesystem::remove(m_copy, ignored);
}

// A reply lists format, changes, tracking, protection, password, frames and comments, then the six
// kind counts from changeKinds().
Fields WriterDocument::describe()
{
    const auto protection = this->protection();
    Fields fields = {{"format", m_format},
                     {"changes", std::to_string(changeCount())},
                     {"tracking", tracking() ? "1" : "0"},
                     {"protection", protection.kind},
                     {"password", protection.password ? "1" : "0"},
                     {"frames", std::to_string(frameCount())},
                     {"comments", std::to_string(commentCount())}};
    const auto kinds = changeKinds();
    fields.insert(fields.end(), kinds.begin(), kinds.end());
    return fields;
}

// LibreOffice's redline types, counted as the kinds Corvanel reports.
Fields WriterDocument::changeKinds()
{
    // All six kinds start at zero, so each appears in the reply even when absent; std::map yields
    // them in key order: deletions, formatting, insertions, otherChanges, tableCells, tableRows.
    std::map<std::string, int> counts = {{"insertions", 0}, {"deletions", 0},  {"formatting", 0},
                                         {"tableRows", 0},  {"tableCells", 0}, {"otherChanges", 0}};
    Reference<css::document::XRedlinesSupplier> supplier(m_model, UNO_QUERY_THROW);
    for (const auto items = supplier->getRedlines()->createEnumeration(); items->hasMoreElements();) {
        // An element without a property set, or whose RedlineType is not a string, gives an empty
        // name and counts as otherChanges.
        Reference<css::beans::XPropertySet> redline(items->nextElement(), UNO_QUERY);
        rtl::OUString type;
        if (redline.is())
            redline->getPropertyValue("RedlineType") >>= type;
        const std::string name = type.toUtf8().getStr();
        // Names are compared exactly, except the table kinds, where any type beginning with
        // TableRow or TableCell counts.
        if (name == "Insert")
            ++counts["insertions"];
        else if (name == "Delete")
            ++counts["deletions"];
        else if (name == "Format" || name == "Attributes" || name == "ParagraphFormat" || name == "Style" ||
                 name == "AttributeFormat")
            ++counts["formatting"];
        else if (name.starts_with("TableRow"))
            ++counts["tableRows"];
        else if (name.starts_with("TableCell"))
            ++counts["tableCells"];
        else
            ++counts["otherChanges"];
    }
    Fields fields;
    for (const auto& [kind, count] : counts)
        fields.emplace_back(kind, std::to_string(count));
    return fields;
}

// The names the document holds, each as where=name: the authors of tracked changes and comments, the
// comments' initials, the document properties' author and last editor.
Fields WriterDocument::people()
{
    Fields found;
    // add keeps a name only if it holds a character other than space or tab and the same
    // where=name pair is not yet listed, so an author of twenty changes appears once under
    // revisions.
    const auto add = [&found](const char* where, const rtl::OUString& name) {
        const std::string text = name.toUtf8().getStr();
        // A blank name names nobody.
        if (text.find_first_not_of(" \t") != std::string::npos &&
            std::find(found.begin(), found.end(), std::pair<std::string, std::string>(where, text)) == found.end())
            found.emplace_back(where, text);
    };
    // The result lists revision authors first, then comment authors and initials in field order,
    // then creator, last editor and custom property names.
    Reference<css::document::XRedlinesSupplier> redlines(m_model, UNO_QUERY_THROW);
    for (const auto items = redlines->getRedlines()->createEnumeration(); items->hasMoreElements();) {
        Reference<css::beans::XPropertySet> redline(items->nextElement(), UNO_QUERY);
        rtl::OUString author;
        if (redline.is() && (redline->getPropertyValue("RedlineAuthor") >>= author))
            add("revisions", author);
    }
    Reference<css::text::XTextFieldsSupplier> fields(m_model, UNO_QUERY_THROW);
    for (const auto items = fields->getTextFields()->createEnumeration(); items->hasMoreElements();) {
        Reference<css::lang::XServiceInfo> field(items->nextElement(), UNO_QUERY);
        // Only annotation fields are comments; other text fields are skipped.
        if (!field.is() || !field->supportsService("com.sun.star.text.TextField.Annotation"))
            continue;
        Reference<css::beans::XPropertySet> comment(field, UNO_QUERY_THROW);
        rtl::OUString author, initials;
        if (comment->getPropertyValue("Author") >>= author)
            add("comments", author);
        if (comment->getPropertyValue("Initials") >>= initials)
            add("commentInitials", initials);
    }
    // UNO_QUERY, unlike the throwing queries above, lets a model without document properties skip
    // this part.
    Reference<css::document::XDocumentPropertiesSupplier> supplier(m_model, UNO_QUERY);
    if (supplier.is()) {
        const auto properties = supplier->getDocumentProperties();
        add("creator", properties->getAuthor());
        add("lastModifiedBy", properties->getModifiedBy());
        // Custom properties are added by name only and bypass add(), so blank or repeated names
        // are listed as they come.
        Reference<css::beans::XPropertySet> custom(properties->getUserDefinedProperties(), UNO_QUERY);
        if (custom.is())
            for (const auto& property : custom->getPropertySetInfo()->getProperties())
                found.emplace_back("customProperty", property.Name.toUtf8().getStr());
    }
    return found;
}

// Uses the redline container's index count when it offers one; otherwise it walks the enumeration
// and counts its elements.
int WriterDocument::changeCount()
{
    Reference<css::document::XRedlinesSupplier> supplier(m_model, UNO_QUERY_THROW);
    Reference<css::container::XIndexAccess> redlines(supplier->getRedlines(), UNO_QUERY);
    if (redlines.is())
        return redlines->getCount();
    int count = 0;
    for (const auto items = supplier->getRedlines()->createEnumeration(); items->hasMoreElements();
         items->nextElement())
        ++count;
    return count;
}

bool WriterDocument::tracking()
{
    bool on = false;
    // RecordChanges is the document's track-changes switch; a value that is not a boolean leaves
    // the result false.
    Reference<css::beans::XPropertySet>(m_model, UNO_QUERY_THROW)->getPropertyValue("RecordChanges") >>= on;
    return on;
}

void WriterDocument::setTracking(bool on)
{
    Reference<css::beans::XPropertySet>(m_model, UNO_QUERY_THROW)->setPropertyValue("RecordChanges", Any(on));
}

// Counts annotation text fields by the same test people() uses, so the comment count and the
// comment authors come from one set.
int WriterDocument::commentCount()
{
    Reference<css::text::XTextFieldsSupplier> supplier(m_model, UNO_QUERY_THROW);
    int count = 0;
    for (const auto fields = supplier->getTextFields()->createEnumeration(); fields->hasMoreElements();) {
        Reference<css::lang::XServiceInfo> field(fields->nextElement(), UNO_QUERY);
        if (field.is() && field->supportsService("com.sun.star.text.TextField.Annotation"))
            ++count;
    }
    return count;
}

// Throws when the model offers no text frames or they lack index access; frameCount and
// removeFrame both use this list.
Reference<css::container::XIndexAccess> WriterDocument::frames()
{
    Reference<css::text::XTextFramesSupplier> supplier(m_model, UNO_QUERY_THROW);
    return Reference<css::container::XIndexAccess>(supplier->getTextFrames(), UNO_QUERY_THROW);
}

int WriterDocument::frameCount()
{
    return countOf(frames());
}

// Runs the Accept All or Reject All command on the frame of the model's current controller, with
// no arguments; the caller reads the result afterwards through changeCount. A document left
// read-only would ignore it, which is why the constructor reloads one that asks to be.
void WriterDocument::applyAll(bool accept)
{
    const auto frame = m_model->getCurrentController()->getFrame();
    const auto dispatcher = css::frame::DispatchHelper::create(m_office.context());
    dispatcher->executeDispatch(Reference<css::frame::XDispatchProvider>(frame, UNO_QUERY_THROW),
                                accept ? rtl::OUString(".uno:AcceptAllTrackedChanges")
                                       : rtl::OUString(".uno:RejectAllTrackedChanges"),
                                "", 0, {});
}

// LibreOffice writes into the profile under a plain name, and the bytes are copied to `path`: a path in any
// encoding arrives intact, and nothing but `path` is written beside it.
void WriterDocument::store(const std::filesystem::path& path)
{
    // The scratch name keeps the copy's extension, e.g. "stored.docx" for a copy named
    // "document.docx".
    const auto stored = m_office.scratch() / ("stored" + m_copy.extension().string());
    // The read-only request is set only for the write and cleared again, so the file keeps it
    // while the open model stays editable; after unprotect() it is no longer set.
    if (m_loadReadonly)
        settings()->setPropertyValue("LoadReadonly", Any(true));
    storeAs(stored);
    if (m_loadReadonly)
        settings()->setPropertyValue("LoadReadonly", Any(false));
    std::error_code error;
    // The scratch file is removed whether or not the copy succeeded, and only then is a copy error
    // thrown.
    std::filesystem::copy_file(stored, path, std::filesystem::copy_options::overwrite_existing, error);
    std::error_code ignored;
    std::filesystem::remove(stored, ignored);
    if (error)
        throw std::runtime_error("the result cannot be written: " + error.message());
}

// Writes with the filter the document was read with, so the output keeps its input's format;
// Overwrite replaces an existing file.
void WriterDocument::storeAs(const std::filesystem::path& file)
{
    Reference<css::frame::XStorable> storable(m_model, UNO_QUERY_THROW);
    storable->storeToURL(fileUrl(file),
                         properties({property("FilterName", Any(m_filter)), property("Overwrite", Any(true))}));
}

std::string WriterDocument::text()
{
    // The plain-text export is LibreOffice's own text view of the body.
    const auto file = m_office.scratch() / "text.txt";
    Reference<css::frame::XStorable> storable(m_model, UNO_QUERY_THROW);
    // The filter options ask for UTF-8 text with LF line ends.
    storable->storeToURL(fileUrl(file), properties({property("FilterName", Any(rtl::OUString("Text (encoded)"))),
                                                    property("FilterOptions", Any(rtl::OUString("UTF8,LF,,,"))),
                                                    property("Overwrite", Any(true))}));
    // The export is read as raw bytes, and the stream is closed before the file is removed.
    std::ifstream in(file, std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(in), {}};
    in.close();
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    // A leading UTF-8 byte-order mark is dropped, then every trailing newline, e.g. "a\nb\n\n"
    // becomes "a\nb".
    if (text.rfind("\xEF\xBB\xBF", 0) == 0)
        text.erase(0, 3);
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

// Creates a new document Settings object on each call; LoadReadonly and ProtectForm are read and
// set through it.
Reference<css::beans::XPropertySet> WriterDocument::settings()
{
    return {Reference<css::lang::XMultiServiceFactory>(m_model, UNO_QUERY_THROW)
                ->createInstance("com.sun.star.document.Settings"),
            UNO_QUERY_THROW};
}

// Returns only sections whose IsProtected reads true; protection() checks their keys and
// unprotect() clears the flag on each.
std::vector<Reference<css::beans::XPropertySet>> WriterDocument::protectedSections()
{
    std::vector<Reference<css::beans::XPropertySet>> result;
    Reference<css::text::XTextSectionsSupplier> supplier(m_model, UNO_QUERY_THROW);
    Reference<css::container::XIndexAccess> sections(supplier->getTextSections(), UNO_QUERY_THROW);
    for (sal_Int32 i = 0; i < sections->getCount(); ++i) {
        Reference<css::beans::XPropertySet> section(sections->getByIndex(i), UNO_QUERY_THROW);
        bool isProtected = false;
        section->getPropertyValue("IsProtected") >>= isProtected;
        if (isProtected)
            result.push_back(section);
    }
    return result;
}

// What LibreOffice keeps of a document's protection: a key on the tracked changes, protected form fields,
// protected sections, a password to edit, or the recommendation to open it read-only.
WriterDocument::Protection WriterDocument::protection()
{
    Sequence<sal_Int8> key;
    Reference<css::beans::XPropertySet>(m_model, UNO_QUERY_THROW)->getPropertyValue("RedlineProtectionKey") >>= key;
    if (key.hasElements())
        return {"changes", true};
    for (const auto& argument : m_model->getArgs()) {
        if (argument.Name.equalsAscii("ModifyPasswordInfo") && argument.Value.hasValue())
            return {"readonly", true};
    }
    bool forms = false;
    settings()->getPropertyValue("ProtectForm") >>= forms;
    if (forms)
        return {"forms", false};
    const auto sections = protectedSections();
    if (!sections.empty()) {
        Protection result{"readonly", false};
        for (const auto& section : sections) {
            Sequence<sal_Int8> sectionKey;
            section->getPropertyValue("ProtectionKey") >>= sectionKey;
            // For example, three protected sections where only the second has a key give readonly
            // with password true.
            result.password = result.password || sectionKey.hasElements();
        }
        return result;
    }
    if (m_loadReadonly)
        return {"readonly", false};
    return {};
}

// Refuses when the reported protection carries a password, which includes every key on the tracked
// changes; otherwise it lifts form protection, the read-only request and section protection.
void WriterDocument::unprotect()
{
    if (protection().password)
        throw std::runtime_error("its protection has a password");
    const auto documentSettings = settings();
    documentSettings->setPropertyValue("ProtectForm", Any(false));
    // Cleared here so that store() no longer writes the read-only request back.
    m_loadReadonly = false;
    for (const auto& section : protectedSections())
        section->setPropertyValue("IsProtected", Any(false));
}

// The frame's paragraphs go in front of its anchor's paragraph with their formatting: copied through the
// document's own clipboard format, as a paste would.
void WriterDocument::removeFrame(int index)
{
    // index is zero-based against the current frame list, e.g. 2 with three frames is the last;
    // the list is one shorter after each removal.
    const auto all = frames();
    if (index < 0 || index >= all->getCount())
        throw std::runtime_error("there is no frame " + std::to_string(index));
    Reference<css::text::XTextFrame> frame(all->getByIndex(index), UNO_QUERY_THROW);
    const auto controller = m_model->getCurrentController();
    Reference<css::view::XSelectionSupplier> selection(controller, UNO_QUERY_THROW);
    Reference<css::datatransfer::XTransferableSupplier> clipboard(controller, UNO_QUERY_THROW);

    // The cursor spans the whole frame text, and selecting it lets getTransferable copy it with
    // its formatting while the frame still exists.
    const auto content = frame->getText()->createTextCursor();
    content->gotoStart(false);
    content->gotoEnd(true);
    selection->select(Any(Reference<css::text::XTextRange>(content, UNO_QUERY_THROW)));
    const auto copied = clipboard->getTransferable();

    // The insertion cursor is made from the anchor before dispose(), because the anchor belongs to
    // the frame.
    const auto anchor = frame->getAnchor();
    const auto target = anchor->getText();
    const auto cursor = target->createTextCursorByRange(anchor->getStart());
    frame->dispose();
    Reference<css::text::XParagraphCursor>(cursor, UNO_QUERY_THROW)->gotoStartOfParagraph(false);
    // A paragraph break at the start of the anchor's paragraph opens an empty paragraph in front
    // of it; goLeft(1) steps back into that paragraph, and the paste fills it.
    target->insertControlCharacter(Reference<css::text::XTextRange>(cursor, UNO_QUERY_THROW),
                                   css::text::ControlCharacter::PARAGRAPH_BREAK, false);
    cursor->goLeft(1, false);
    selection->select(Any(Reference<css::text::XTextRange>(cursor, UNO_QUERY_THROW)));
    clipboard->insertTransferable(copied);
}

} // namespace office
