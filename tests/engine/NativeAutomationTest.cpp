// Engine instances and the lookup of word processors already running for the user.
#include "engine/EngineTestSupport.h"
#include "engine/automation/ProcProcessList.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>
#include <unistd.h>

using testsupport::DocxBuilder;
using testsupport::TempDir;

namespace {

// It hands NativeAutomation a fixed process list instead of reading the running system.
class FakeProcesses : public engine::ProcessList
{
public:
    explicit FakeProcesses(std::vector<engine::ProcessInfo> processes) : m_processes(std::move(processes)) {}
    // A copy of the same list is returned on every call.
    std::vector<engine::ProcessInfo> currentUserProcesses() override { return m_processes; }

private:
    std::vector<engine::ProcessInfo> m_processes;
};

} // namespace

TEST(NativeAutomation, NamesTheRunningWordProcessor)
{
    struct Case
    {
        const char* name;
        std::vector<engine::ProcessInfo> processes;
        std::optional<std::string> expected;
    };
    // Entries are pid, executable and command line. Word under Wine is found from the command line
    // alone. A command line containing winword.exe.txt does not count. Word is named even when it
    // comes after LibreOffice in the list.
    const Case cases[] = {
        {"nothing running", {}, std::nullopt},
        {"unrelated programs", {{1, "bash", "bash"}, {2, "vim", "vim winword.exe.txt"}}, std::nullopt},
        {"Word under Wine",
         {{3, "wine64-preloader", R"(C:\Program Files\Microsoft Office\root\Office16\WINWORD.EXE /automation)"}},
         "Microsoft Word"},
        {"Word by executable", {{4, "WinWord.exe", ""}}, "Microsoft Word"},
        {"LibreOffice", {{5, "soffice.bin", "/usr/lib/libreoffice/program/soffice.bin --writer"}}, "LibreOffice"},
        {"AbiWord", {{6, "abiword", "abiword report.doc"}}, "AbiWord"},
        {"Word wins over others", {{7, "soffice.bin", ""}, {8, "winword.exe", ""}}, "Microsoft Word"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        engine::NativeAutomation automation(std::make_shared<FakeProcesses>(testCase.processes));
        EXPECT_EQ(automation.RunningApplicationName(), testCase.expected);
    }
}

TEST(NativeAutomation, ProcessListSeesThisProcess)
{
    // This reads the real process table. The match depends on the test binary being named
    // test_engine.
    const auto processes = engine::ProcProcessList().currentUserProcesses();
    const auto self = std::find_if(processes.begin(), processes.end(),
                                   [](const engine::ProcessInfo& process) { return process.pid == ::getpid(); });
    ASSERT_NE(self, processes.end());
    EXPECT_EQ(self->executable, "test_engine");
}

TEST(NativeAutomation, ProcessListReadsNamesAndCommandLinesOfOwnProcessesOnly)
{
    TempDir proc;
    // This builds a directory laid out like /proc. comm ends with a newline, and the arguments in
    // cmdline are each followed by a NUL.
    auto process = [&](const std::string& pid, const std::string& comm, const std::string& cmdline) {
        std::filesystem::create_directories(proc.path() / pid);
        std::ofstream(proc.path() / pid / "comm") << comm << "\n";
        std::ofstream(proc.path() / pid / "cmdline", std::ios::binary) << cmdline;
    };
    process("42", "WINWORD.EXE", std::string("C:\\Office\\WINWORD.EXE") + '\0' + "/automation" + '\0');
    // A directory whose name is not a number must never show up, whatever files it holds.
    process("self", "ignored", "");
    process("77", "soffice.bin", "");
    const bool canChangeOwner = ::geteuid() == 0;
    // Only root can give the directory to another user id. Then process 77 belongs to someone else
    // and is left out, leaving 1 process instead of 2.
    if (canChangeOwner) {
        ASSERT_EQ(::chown((proc.path() / "77").c_str(), 65534, 65534), 0);
    }

    auto processes = engine::ProcProcessList(proc.path().string()).currentUserProcesses();
    std::sort(processes.begin(), processes.end(), [](const auto& a, const auto& b) { return a.pid < b.pid; });
    ASSERT_EQ(processes.size(), canChangeOwner ? 1u : 2u);
    EXPECT_EQ(processes[0].pid, 42);
    EXPECT_EQ(processes[0].executable, "WINWORD.EXE");
    // The NUL separators turn into spaces, and the trailing NUL is dropped.
    EXPECT_EQ(processes[0].commandLine, "C:\\Office\\WINWORD.EXE /automation");
}

TEST(WordApplicationLifetime, EachCreationIsANewInstanceWithItsOwnName)
{
    engine::NativeAutomation automation(std::make_shared<FakeProcesses>(std::vector<engine::ProcessInfo>{}));
    auto first = automation.CreateApplication();
    auto second = automation.CreateApplication();
    // Two creations give two distinct objects. DisplayAlerts below is kept per instance: turning
    // it off on the first leaves the second's value true.
    EXPECT_NE(first.get(), second.get());
    EXPECT_NE(first->name(), "Microsoft Word");
    first->setDisplayAlerts(false);
    EXPECT_FALSE(first->DisplayAlerts());
    EXPECT_TRUE(second->DisplayAlerts());
    // A new instance has no open document, so asking for the active one throws.
    EXPECT_THROW(first->ActiveDocument(), engine::Error);
}

TEST(WordApplicationLifetime, QuitReleasesDocumentsAndLaterCallsFail)
{
    TempDir dir;
    auto opened = enginetest::OpenBuilt(DocxBuilder(), dir);
    auto sections = opened.document.Sections();
    // Once Quit has run, everything handed out before it throws, including the document and its
    // sections collection, and so does a second Quit. The failed SaveAs writes no file.
    opened.application->Quit();
    EXPECT_THROW(opened.application->Documents(), engine::Error);
    EXPECT_THROW(opened.application->ActiveDocument(), engine::Error);
    EXPECT_THROW(opened.application->Quit(), engine::Error);
    EXPECT_THROW(opened.document.name(), engine::Error);
    EXPECT_THROW(opened.document.SaveAs(dir.file("out.docx")), engine::Error);
    EXPECT_THROW(sections.count(), engine::Error);
    EXPECT_FALSE(std::filesystem::exists(dir.file("out.docx")));
}

TEST(WordApplicationLifetime, InstancesWorkSideBySideInThreads)
{
    TempDir dir;
    constexpr int kThreads = 4;
    std::vector<std::string> inputs;
    for (int i = 0; i < kThreads; ++i)
        inputs.push_back(DocxBuilder()
                             .settings("<w:trackRevisions/>")
                             .body(R"(<w:p><w:ins w:id="1" w:author="a"><w:r><w:t>text )" + std::to_string(i) +
                                   "</w:t></w:r></w:ins></w:p>")
                             .write(dir.path(), "in" + std::to_string(i) + ".docx"));
    // Each thread writes only its own slot. Exceptions are caught inside the thread, because one
    // escaping a thread function would end the process through std::terminate.
    std::vector<std::string> failures(kThreads);
    {
        // The workers are jthreads, so leaving this block joins them before the checks below.
        std::vector<std::jthread> workers;
        for (int i = 0; i < kThreads; ++i)
            workers.emplace_back([&, i] {
                try {
                    // Five rounds per thread each create, use and quit a separate instance while
                    // the other threads do the same.
                    for (int round = 0; round < 5; ++round) {
                        engine::WordApplication application;
                        auto document = application.Documents().Open(inputs[static_cast<std::size_t>(i)]);
                        document.Revisions().AcceptAll();
                        document.setTrackRevisions(false);
                        document.SaveAs(dir.file("out" + std::to_string(i) + ".docx"));
                        application.Quit();
                    }
                } catch (const std::exception& error) {
                    failures[static_cast<std::size_t>(i)] = error.what();
                }
            });
    }
    for (int i = 0; i < kThreads; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(failures[static_cast<std::size_t>(i)], "");
        const std::string out = dir.file("out" + std::to_string(i) + ".docx");
        // The last round's save must hold no tracked-change elements. Unparsable XML gives
        // size_t(-1) and fails this check too.
        EXPECT_EQ(enginetest::RevisionsIn(out, "word/document.xml"), 0u);
        EXPECT_TRUE(enginetest::PartContains(out, "word/document.xml", "text " + std::to_string(i)));
    }
}
