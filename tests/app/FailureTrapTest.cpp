// The report-and-continue trap and the exact text of its report.
#include "app/FailureTrap.h"

#include "app/PromptsErrorReporter.h"
#include "support/MemorySettings.h"
#include "support/RecordingReporter.h"
#include "support/ScriptedPrompts.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Location every trap in these tests reports; its trailing space separates it from the "at line"
// text and step number that the report appends.
const char* const kFormLoad = "in Pellucor2021/08/31.Form1.Form_Load ";

// Throws a runtime_error whose text the trap records as the failure's description.
void failWith(const char* description)
{
    throw std::runtime_error(description);
}

// The message is the description, CRLF, the location with the step number, two bare carriage
// returns, then the support line. Every separator is compared exactly.
TEST(FailureTrap, MessageTextIsExact)
{
    const app::FailureReport report{"Type mismatch", kFormLoad, 142};
    EXPECT_EQ(app::FormatFailureMessage(report, "help@example.org"),
              "Type mismatch\r\nin Pellucor2021/08/31.Form1.Form_Load at line 142\r\r"
              "Please email screenshot of this message to help@example.org");
}

// Through the prompts reporter, a failed step shows exactly one message titled Application Error
// with an exclamation icon. The message uses the support address stored under SupportEmail.
TEST(FailureTrap, ShownAsApplicationErrorWithExclamation)
{
    testsupport::ScriptedPrompts prompts;
    testsupport::MemorySettings settings;
    settings.values["SupportEmail"] = "help@example.org";
    app::PromptsErrorReporter reporter(prompts, settings);
    app::Trap trap(reporter, kFormLoad);
    trap.step(142, [] { failWith("Invalid procedure call or argument"); });

    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].title, "Application Error");
    EXPECT_EQ(prompts.shown[0].icon, app::MessageIcon::Exclamation);
    EXPECT_EQ(prompts.shown[0].text, "Invalid procedure call or argument\r\n"
                                     "in Pellucor2021/08/31.Form1.Form_Load at line 142\r\r"
                                     "Please email screenshot of this message to help@example.org");
}

// With no address stored, the reporter still writes a support address into the message, taken from
// its built-in default.
TEST(FailureTrap, DefaultSupportAddressWhenNoneStored)
{
    testsupport::ScriptedPrompts prompts;
    testsupport::MemorySettings settings;
    app::PromptsErrorReporter reporter(prompts, settings);
    reporter.report({"x", kFormLoad, 100});
    EXPECT_NE(prompts.messages().at(0).find("to support@keldrune.example"), std::string::npos);
}

// A failure ends only its own step: later steps still run. Each report carries the failing step's
// number and its description, for example 102 with "first".
TEST(FailureTrap, EachFailingStepReportsItsOwnNumberAndTheProcedureGoesOn)
{
    testsupport::RecordingReporter reporter;
    app::Trap trap(reporter, kFormLoad);
    std::vector<int> ran;
    trap.step(100, [&] { ran.push_back(100); });
    trap.step(102, [&] { failWith("first"); });
    trap.step(104, [&] { ran.push_back(104); });
    trap.step(106, [&] { failWith("second"); });
    trap.step(108, [&] { ran.push_back(108); });

    EXPECT_EQ(reporter.lines(), (std::vector<int>{102, 106}));
    EXPECT_EQ(reporter.reports[0].description, "first");
    EXPECT_EQ(reporter.reports[1].description, "second");
    EXPECT_EQ(reporter.reports[1].location, kFormLoad);
    EXPECT_EQ(ran, (std::vector<int>{100, 104, 108}));
}

// When the condition itself throws, test reports it under its own number and returns true, so the
// first branch runs, as if the condition had held.
TEST(FailureTrap, FailingConditionRunsTheGuardedStep)
{
    testsupport::RecordingReporter reporter;
    app::Trap trap(reporter, kFormLoad);
    std::string selected;
    if (trap.test(134, []() -> bool { throw std::invalid_argument("Type mismatch"); }))
        trap.step(136, [&] { selected = "Option1"; });
    else
        trap.step(138, [&] { selected = "Option2"; });

    EXPECT_EQ(selected, "Option1");
    EXPECT_EQ(reporter.lines(), std::vector<int>{134});
}

void untrappedRoutine(std::vector<std::string>& log)
{
    log.push_back("started");
    failWith("inner failure");
    log.push_back("never reached");
}

// A throw inside the called routine stops that routine where it was raised, but it is reported
// under the enclosing step's number. The next step then runs.
TEST(FailureTrap, UntrappedCalleeIsReportedWithTheCallersNumber)
{
    testsupport::RecordingReporter reporter;
    app::Trap trap(reporter, kFormLoad);
    std::vector<std::string> log;
    trap.step(108, [&] { untrappedRoutine(log); });
    trap.step(126, [&] { log.push_back("next step"); });

    ASSERT_EQ(reporter.reports.size(), 1u);
    EXPECT_EQ(reporter.reports[0].line, 108);
    EXPECT_EQ(reporter.reports[0].description, "inner failure");
    EXPECT_EQ(log, (std::vector<std::string>{"started", "next step"}));
}

// The right side throws before the assignment happens, so value keeps 5 and one report is made.
TEST(FailureTrap, FailingStepLeavesTheEarlierValue)
{
    testsupport::RecordingReporter reporter;
    app::Trap trap(reporter, kFormLoad);
    int value = 5;
    trap.step(140, [&] { value = std::stoi("not a number"); });
    EXPECT_EQ(value, 5);
    EXPECT_EQ(reporter.reports.size(), 1u);
}

// Only the pass with i equal to 2 fails, at step 112. Its step 114 and every later pass still run,
// so all three values are recorded.
TEST(FailureTrap, LoopBodyGoesOnAfterAFailure)
{
    testsupport::RecordingReporter reporter;
    app::Trap trap(reporter, kFormLoad);
    std::vector<int> done;
    for (int i = 1; i <= 3; ++i) {
        trap.step(112, [&] {
            if (i == 2)
                failWith("bad entry");
        });
        trap.step(114, [&] { done.push_back(i); });
    }
    EXPECT_EQ(done, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(reporter.lines(), std::vector<int>{112});
}

} // namespace
