// The catalogue of revision names: which names count, and counting by namespace rather than prefix.
#include "engine/ooxml/RevisionCatalogue.h"

#include "CaseXml.h"

#include <gtest/gtest.h>

namespace {

TEST(RevisionCatalogue, KnowsEveryRevisionName)
{
    struct Case
    {
        const char* name;
        bool revision;
    };
    const Case cases[] = {
        {"w:ins", true},
        {"w:del", true},
        {"w:moveFrom", true},
        {"w:moveTo", true},
        {"w:moveFromRangeEnd", true},
        {"w:customXmlDelRangeStart", true},
        {"w:rPrChange", true},
        {"w:tblGridChange", true},
        {"w:cellMerge", true},
        {"w:numberingChange", true},
        {"w:delInstrText", true},
        {"w14:conflictIns", true},
        {"w:t", false},
        {"w:p", false},
        {"w:bookmarkStart", false},
        {"m:r", false},
        {"w14:ins", false},
        {"ins", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(engine::ooxml::IsRevisionElement(c.name), c.revision);
    }
}

TEST(RevisionCatalogue, CountsByNamespaceNotPrefix)
{
    struct Case
    {
        const char* name;
        const char* fragment;
        std::size_t count;
    };
    const Case cases[] = {
        {"usual prefix", R"(<w:p><w:ins w:id="1"><w:r><w:t>a</w:t></w:r></w:ins><w:del w:id="2"/></w:p>)", 2},
        {"other prefix",
         R"(<x:p xmlns:x="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><x:ins x:id="1"/></x:p>)", 1},
        {"strict namespace", R"(<s:p xmlns:s="http://purl.oclc.org/ooxml/wordprocessingml/main"><s:del/></s:p>)", 1},
        {"same local name in another namespace", R"(<w:p><w14:ins/><m:del/></w:p>)", 0},
        {"none", R"(<w:p><w:r><w:t>a</w:t></w:r></w:p>)", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pugi::xml_document document;
        casexml::ParseFragment(document, c.fragment, c.name);
        EXPECT_EQ(engine::ooxml::CountRevisionElements(casexml::Root(document)), c.count);
    }
}

} // namespace
