// Opening built packages with a fresh engine instance, and looking at what a save wrote.
#include "engine/EngineTestSupport.h"

#include "engine/ooxml/RevisionCatalogue.h"

#include <pugixml.hpp>

namespace enginetest {

Opened OpenBuilt(const testsupport::DocxBuilder& builder, const testsupport::TempDir& folder,
                 const std::string& fileName)
{
    // Each call creates its own application and returns it with the document. Opened declares
    // application before document, so the document member is destroyed first.
    auto application = std::make_unique<engine::WordApplication>();
    const std::string path = builder.write(folder.path(), fileName);
    engine::WordDocument document = application->Documents().Open(path);
    return Opened{std::move(application), document};
}

std::size_t RevisionsIn(const std::string& packagePath, const std::string& entry)
{
    const std::string xml = testsupport::ReadPackagePart(packagePath, entry);
    pugi::xml_document document;
    // A part that does not parse gives the largest size_t instead of a count, so every expected
    // count fails the comparison instead of reading as zero.
    if (!document.load_buffer(xml.data(), xml.size()))
        return static_cast<std::size_t>(-1);
    return engine::ooxml::CountRevisionElements(document.document_element());
}

bool PartContains(const std::string& packagePath, const std::string& entry, const std::string& text)
{
    // This is a plain substring search on the raw XML, so it also matches markup, and text split
    // across runs is not found.
    return testsupport::ReadPackagePart(packagePath, entry).find(text) != std::string::npos;
}

} // namespace enginetest
