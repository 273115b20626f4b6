// A new user's first run: load the bundled samples, press Start, get clean copies of every one.
#include "engine/ooxml/RevisionCatalogue.h"
#include "support/DocxBuilder.h"
#include "support/FakeAutomation.h"
#include "support/MemorySettings.h"
#include "support/RecordingDesktop.h"
#include "support/RecordingReporter.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDir.h"
#include "ui/Form1.h"

#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

TEST(NewUser, LoadsTheSamplesAndGetsCleanCopiesOfEveryOne)
{
    testsupport::TempDir program;
    // The samples are copied into the program folder's Samples folder, where the first-start
    // sample builder finds them. Each round, accept and reject alike, must leave every copy in the
    // output folder with no revision element in any XML part.
    fs::copy(CORVANEL_SAMPLES, program.path() / "Samples", fs::copy_options::recursive);
    testsupport::TempDir output;

    for (const bool accept : {true, false}) {
        SCOPED_TRACE(accept ? "accept" : "reject");
        testsupport::ScriptedPrompts prompts;
        testsupport::MemorySettings settings;
        testsupport::RecordingDesktop desktop;
        testsupport::FakeAutomation automation;
        testsupport::RecordingReporter reporter;
        // The real sample-list builder runs, as on a first start with an empty settings store.
        ui::Form1 form(ui::Form1Services{prompts,
                                         settings,
                                         desktop,
                                         automation,
                                         reporter,
                                         program.path().string(),
                                         [] {},
                                         [] {},
                                         {},
                                         [] { return 50; },
                                         [&] { return output.path().string(); }});
        ASSERT_TRUE(form.Form_Load());
        // A first start records a Snapshot setting.
        EXPECT_FALSE(settings.values["Snapshot"].empty());
        if (!accept)
            form.Option2->click();

        prompts.yesNoAnswers = {false, false}; // do not open the sample folder
        form.PushButton1->click();
        // After PushButton1 the list must hold four entries before Start is pressed.
        ASSERT_EQ(form.list().count(), 4u);
        form.PushButton7->click();

        // The message is streamed only when the check fails, so front() is read only when a report
        // exists.
        EXPECT_TRUE(reporter.reports.empty()) << reporter.reports.front().description;
        EXPECT_EQ(prompts.messages().back(), "Done.");
        for (const auto& sample : fs::directory_iterator(program.path() / "Samples")) {
            const fs::path copy = output.path() / sample.path().filename();
            SCOPED_TRACE(copy.string());
            ASSERT_TRUE(fs::exists(copy));
            for (const auto& part : testsupport::PackageEntryNames(copy.string())) {
                // The length check comes first because part.size() - 4 would wrap round for names
                // shorter than four characters, and substr would then throw.
                if (part.size() < 4 || part.substr(part.size() - 4) != ".xml")
                    continue;
                pugi::xml_document xml;
                ASSERT_TRUE(xml.load_string(testsupport::ReadPackagePart(copy.string(), part).c_str())) << part;
                // A count of zero revision elements in each XML part is what makes a copy clean
                // here.
                EXPECT_EQ(engine::ooxml::CountRevisionElements(xml), 0u) << part;
            }
        }
    }
}

} // namespace
