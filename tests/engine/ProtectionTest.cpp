// Editing protection and the tracking switch as the object model reports and changes them.
#include "engine/EngineTestSupport.h"

#include <gtest/gtest.h>

using testsupport::DocxBuilder;
using testsupport::ReadPackagePart;
using testsupport::TempDir;

// Enforcement counts only as "1", "true" or "on"; "0", "off" or a missing attribute means no
// protection, and edit="none" stays unprotected even when enforced.
TEST(DocumentProtection, ReportsTheEnforcedRestriction)
{
    struct Case
    {
        // With nullptr the builder's settings() is never called, so the package has no settings
        // part.
        const char* settings; // nullptr: no settings part
        int expected;
    };
    const Case cases[] = {
        {nullptr, engine::wdNoProtection},
        {"<w:zoom w:percent=\"100\"/>", engine::wdNoProtection},
        {R"(<w:documentProtection w:edit="trackedChanges" w:enforcement="1"/>)", engine::wdAllowOnlyRevisions},
        {R"(<w:documentProtection w:edit="comments" w:enforcement="true"/>)", engine::wdAllowOnlyComments},
        {R"(<w:documentProtection w:edit="forms" w:enforcement="on"/>)", engine::wdAllowOnlyFormFields},
        {R"(<w:documentProtection w:edit="readOnly" w:enforcement="1"/>)", engine::wdAllowOnlyReading},
        {R"(<w:documentProtection w:edit="readOnly" w:enforcement="0"/>)", engine::wdNoProtection},
        {R"(<w:documentProtection w:edit="readOnly" w:enforcement="off"/>)", engine::wdNoProtection},
        {R"(<w:documentProtection w:edit="readOnly"/>)", engine::wdNoProtection},
        {R"(<w:documentProtection w:edit="none" w:formatting="1" w:enforcement="1"/>)", engine::wdNoProtection},
    };
    // One directory serves every case.
    TempDir dir;
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.settings ? testCase.settings : "no settings part");
        DocxBuilder builder;
        if (testCase.settings)
            builder.settings(testCase.settings);
        auto opened = enginetest::OpenBuilt(builder, dir);
        EXPECT_EQ(opened.document.ProtectionType(), testCase.expected);
    }
}

TEST(DocumentProtection, UnprotectLiftsProtectionWithoutPassword)
{
    TempDir dir;
    auto opened = enginetest::OpenBuilt(
        DocxBuilder().settings(R"(<w:documentProtection w:edit="readOnly" w:enforcement="1"/>)"), dir);
    // Called with no password, which succeeds only because the protection has no password
    // verifier.
    opened.document.Unprotect();
    EXPECT_EQ(opened.document.ProtectionType(), engine::wdNoProtection);
    opened.document.SaveAs(dir.file("out.docx"));
    // The saved element is kept with enforcement switched to "0" rather than deleted.
    EXPECT_NE(ReadPackagePart(dir.file("out.docx"), "word/settings.xml")
                  .find(R"(<w:documentProtection w:edit="readOnly" w:enforcement="0"/>)"),
              std::string::npos);
    // The source keeps its protection.
    engine::WordApplication again;
    // A fresh application opening the input shows only the saved copy changed.
    EXPECT_EQ(again.Documents().Open(dir.file("in.docx")).ProtectionType(), engine::wdAllowOnlyReading);
}

TEST(DocumentProtection, UnprotectRefusesPasswordProtection)
{
    // Two verifier forms: hash, salt and spin count attributes, and the algorithmName, hashValue,
    // saltValue and spinCount form.
    const char* verifiers[] = {
        R"(<w:documentProtection w:edit="forms" w:enforcement="1" w:cryptSpinCount="100000" w:hash="aGFzaA==" w:salt="c2FsdA=="/>)",
        R"(<w:documentProtection w:edit="comments" w:enforcement="1" w:algorithmName="SHA-512" w:hashValue="aGFzaA==" w:saltValue="c2FsdA==" w:spinCount="100000"/>)",
    };
    TempDir dir;
    for (const char* settings : verifiers) {
        SCOPED_TRACE(settings);
        auto opened = enginetest::OpenBuilt(DocxBuilder().settings(settings), dir, "locked.docx");
        const int before = opened.document.ProtectionType();
        try {
            opened.document.Unprotect();
            ADD_FAILURE() << "unprotected";
        } catch (const engine::Error& error) {
            // The error must name the file and mention the password.
            EXPECT_NE(std::string(error.what()).find("locked.docx"), std::string::npos) << error.what();
            EXPECT_NE(std::string(error.what()).find("password"), std::string::npos) << error.what();
        }
        // A refused Unprotect leaves the protection as it was.
        EXPECT_EQ(opened.document.ProtectionType(), before);
    }
}

TEST(TrackRevisions, ReadsAndSwitchesOffTheSetting)
{
    struct Case
    {
        const char* settings;
        bool tracking;
    };
    // A bare element or val="true" means on; val="0", "off" or no element means off.
    const Case cases[] = {
        {"<w:zoom w:percent=\"100\"/>", false},        {"<w:trackRevisions/>", true},
        {R"(<w:trackRevisions w:val="true"/>)", true}, {R"(<w:trackRevisions w:val="0"/>)", false},
        {R"(<w:trackRevisions w:val="off"/>)", false},
    };
    TempDir dir;
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.settings);
        auto opened = enginetest::OpenBuilt(DocxBuilder().settings(testCase.settings), dir);
        EXPECT_EQ(opened.document.TrackRevisions(), testCase.tracking);
        opened.document.setTrackRevisions(false);
        EXPECT_FALSE(opened.document.TrackRevisions());
        opened.document.SaveAs(dir.file("out.docx"));
        // A fresh application reopening the saved copy confirms the switch-off was written, not
        // just held in memory.
        engine::WordApplication again;
        EXPECT_FALSE(again.Documents().Open(dir.file("out.docx")).TrackRevisions());
    }
}

TEST(TrackRevisions, SwitchingOffWithoutSettingsPartChangesNothing)
{
    TempDir dir;
    auto opened = enginetest::OpenBuilt(DocxBuilder(), dir);
    opened.document.setTrackRevisions(false);
    opened.document.SaveAs(dir.file("out.docx"));
    // Switching off when nothing is tracking must not create a settings part.
    EXPECT_EQ(testsupport::PackageEntryNames(dir.file("out.docx")),
              testsupport::PackageEntryNames(dir.file("in.docx")));
}

TEST(TrackRevisions, SwitchingOnPutsTheSettingInItsPlace)
{
    struct Case
    {
        const char* settings;
        const char* expected;
    };
    // With empty settings the switch stands alone; otherwise it goes between zoom and
    // defaultTabStop by schema order, and an off element is replaced in place before
    // documentProtection.
    const Case cases[] = {
        {"", "<w:trackRevisions/>"},
        {R"(<w:zoom w:percent="90"/><w:defaultTabStop w:val="720"/>)",
         R"(<w:zoom w:percent="90"/><w:trackRevisions/><w:defaultTabStop w:val="720"/>)"},
        {R"(<w:trackRevisions w:val="0"/><w:documentProtection w:edit="none"/>)",
         R"(<w:trackRevisions/><w:documentProtection w:edit="none"/>)"},
    };
    TempDir dir;
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.settings);
        auto opened = enginetest::OpenBuilt(DocxBuilder().settings(testCase.settings), dir);
        opened.document.setTrackRevisions(true);
        EXPECT_TRUE(opened.document.TrackRevisions());
        opened.document.SaveAs(dir.file("out.docx"));
        const std::string xml = ReadPackagePart(dir.file("out.docx"), "word/settings.xml");
        // Appending the closing tag ties each expected string to the end of the settings root.
        EXPECT_NE(xml.find(std::string(testCase.expected) + "</w:settings>"), std::string::npos) << xml;
    }
}

TEST(TrackRevisions, SwitchingOnFindsItsPlaceByNamespaceDeclaredBelowTheRoot)
{
    const std::string word = R"("http://schemas.openxmlformats.org/wordprocessingml/2006/main")";
    const std::string zoom = "<w:zoom xmlns:w=" + word + R"( w:percent="90"/>)";
    struct Case
    {
        std::string settings;
        std::string expected;
    };
    // The root binds prefix s to the Word namespace while zoom declares w only for itself, so the
    // new element takes the s prefix, which is in scope at the root.
    const Case cases[] = {
        {"<s:settings xmlns:s=" + word + ">" + zoom + R"(<s:defaultTabStop s:val="720"/></s:settings>)",
         R"( w:percent="90"/><s:trackRevisions/><s:defaultTabStop)"},
        // The only prefix for the namespace is out of scope at the root: the switch declares it.
        {R"(<settings xmlns="urn:example:other">)" + zoom + "</settings>",
         R"( w:percent="90"/><w:trackRevisions xmlns:w=)" + word + "/>"},
    };
    TempDir dir;
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.settings);
        auto opened =
            enginetest::OpenBuilt(DocxBuilder().settings("").part("word/settings.xml", testCase.settings), dir);
        opened.document.setTrackRevisions(true);
        opened.document.SaveAs(dir.file("out.docx"));
        const std::string xml = ReadPackagePart(dir.file("out.docx"), "word/settings.xml");
        EXPECT_NE(xml.find(testCase.expected), std::string::npos) << xml;
    }
}
