/*
 * Runs each listed document through revisions::ProcessDocument and reports every outcome on err in
 * list order. run() either takes the documents one by one or hands them to an OrderedRun over
 * m_options.jobs threads. Either way each DocumentResult goes to finish(), which commits the
 * staged copy through m_batch, counts failures and finished documents, and prints the document's
 * lines after clearing the progress line. RunBatchCommand collects the documents, checks the
 * output folder, and holds an engine::OfficeBatch for as long as the batch runs.
 */
#include "cli/BatchCommand.h"

#include "cli/DocumentCollection.h"
#include "cli/DocumentLog.h"
#include "cli/OrderedRun.h"
#include "common/PathHelpers.h"
#include "common/TerminalText.h"
#include "revisions/BatchDocuments.h"
#include "revisions/Word1.h"

#include <algorithm>
#include <filesystem>
#include <optional>

namespace cli {

namespace {

namespace fs = std::filesystem;

// One document's outcome, kept until its turn in list order comes.
struct DocumentResult
{
    std::vector<std::string> lines;
    bool saved = false;
    // The finished copy, committed over its output in list order; dropped uncommitted, it leaves nothing.
    std::optional<engine::package::StagedFile> copy;
};

// weakly_canonical lets "out/./a.docx" and "out/a.docx" compare equal even when the file does not
// exist yet; on error the path is compared as given.
std::string comparable(const std::string& path)
{
    std::error_code error;
    const fs::path canonical = fs::weakly_canonical(path, error);
    return error ? path : canonical.string();
}

class BatchCommand
{
public:
    BatchCommand(const CliOptions& options, engine::Automation& automation, std::ostream& err, bool showProgress,
                 std::vector<std::string> documents, StopRequest stopRequested)
        : m_options(options), m_automation(automation), m_err(err), m_showProgress(showProgress),
          m_documents(std::move(documents)), m_stopRequested(std::move(stopRequested)), m_batch(m_documents)
    {
    }

    int run()
    {
        const std::size_t count = m_documents.size();
        // If document 0 writes out/a.docx and document 2 reads out/a.docx, a parallel run could
        // let document 2 read before document 0 commits, so such lists run one at a time.
        const bool ordered =
            m_options.jobs == 1 || count == 1 || OutputsFeedLaterInputs(m_documents, m_options.outputFolder);
        if (ordered) {
            // The stop is asked before each document, and a stopped loop leaves m_finished below
            // count.
            for (std::size_t i = 0; i < count && !stopRequested(); ++i) {
                showProgress(i);
                finish(i, process(i));
            }
        } else {
            runParallel();
        }
        clearProgress();
        // With 10 documents and a stop after 4, this prints "6 of 10 documents were not processed"
        // and returns 130.
        if (m_finished < count) {
            m_err << "corvanel-batch: interrupted: " << count - m_finished << " of " << count
                  << " documents were not processed\n";
            return kInterrupted;
        }
        return m_failures == 0 ? kAllSaved : kSomeNotSaved;
    }

private:
    // A null StopRequest never stops the run.
    bool stopRequested() const { return m_stopRequested && m_stopRequested(); }

    // Every document is written beside its output and committed by finish() in list order, so a later
    // document of the same name wins however work was scheduled.
    DocumentResult process(std::size_t i) const
    {
        DocumentResult result;
        DocumentLog log = documentLog(i);
        try {
            // The save callback keeps the staged copy in result rather than committing it, so
            // finish() can commit in list order.
            const revisions::Word1Services services{
                m_automation, log, log, [this] { return m_options.outputFolder; },
                [&](engine::package::StagedFile copy, const std::string&) { result.copy.emplace(std::move(copy)); }};
            result.saved = revisions::ProcessDocument(m_options.mode, services, m_documents[i],
                                                      m_options.turnOffTracking, m_options.removals);
        } catch (const std::exception& error) {
            log.add(error.what());
        }
        result.lines = log.lines();
        return result;
    }

    void runParallel()
    {
        const std::size_t count = m_documents.size();
        OrderedRun<DocumentResult> run(
            count, m_options.jobs, [this](std::size_t i) { return process(i); }, m_stopRequested);
        for (std::size_t i = 0; i < count; ++i) {
            showProgress(i);
            // take() waits for item i; an empty result means a stop left it undone.
            std::optional<DocumentResult> result = run.take(i);
            if (!result)
                break;
            finish(i, std::move(*result));
        }
        // Documents done after the first one left undone are dropped with the run: saving them would
        // break list order.
    }

    DocumentLog documentLog(std::size_t i) const
    {
        // The output path is passed as a name, so messages that mention it get it quoted.
        return DocumentLog(m_documents[i], {revisions::OutputPathFor(m_options.outputFolder, m_documents[i])});
    }

    void finish(std::size_t i, DocumentResult result)
    {
        if (result.saved) {
            try {
                // value() throws std::bad_optional_access if nothing was staged, and that is
                // caught below like a failed commit.
                m_batch.commit(result.copy.value(), m_documents[i]);
            } catch (const std::exception& error) {
                result.lines.push_back(documentLog(i).line(error.what()));
                result.saved = false;
            }
        }
        if (!result.saved)
            ++m_failures;
        ++m_finished;
        if (!result.lines.empty()) {
            // The progress line is erased first so report lines do not run into it.
            clearProgress();
            for (const auto& line : result.lines)
                m_err << line << '\n';
            m_err.flush();
        }
    }

    void showProgress(std::size_t i)
    {
        if (!m_showProgress)
            return;
        const std::size_t count = m_documents.size();
        // "\r\033[K" returns to the start of the line and erases it; the percentage counts the
        // document being started, so i = 0 of 4 shows "[1/4] 25%".
        m_err << "\r\033[K[" << i + 1 << "/" << count << "] " << (i + 1) * 100 / count
              << "% Processing: " << common::QuotedForTerminal(common::FileNameFromPath(m_documents[i])) << std::flush;
        m_progressShown = true;
    }

    void clearProgress()
    {
        if (m_progressShown)
            m_err << "\r\033[K" << std::flush;
        m_progressShown = false;
    }

    const CliOptions& m_options;
    engine::Automation& m_automation;
    std::ostream& m_err;
    const bool m_showProgress;
    const std::vector<std::string> m_documents;
    const StopRequest m_stopRequested;
    // m_batch is built from m_documents, which is declared earlier and so already holds the moved
    // list.
    revisions::BatchDocuments m_batch;
    bool m_progressShown = false;
    std::size_t m_failures = 0;
    std::size_t m_finished = 0;
};

} // namespace

// Only later inputs count, because an earlier document has already read its input. Example:
// "in/a.docx" then "out/a.docx" with output folder "out" gives true, since document 0 writes
// out/a.docx.
bool OutputsFeedLaterInputs(const std::vector<std::string>& documents, const std::string& outputFolder)
{
    std::vector<std::string> inputs;
    for (const auto& document : documents)
        inputs.push_back(comparable(document));
    for (std::size_t i = 0; i < documents.size(); ++i) {
        const std::string output = comparable(common::JoinPath(outputFolder, common::FileNameFromPath(documents[i])));
        if (std::find(inputs.begin() + static_cast<std::ptrdiff_t>(i) + 1, inputs.end(), output) != inputs.end())
            return true;
    }
    return false;
}

int RunBatchCommand(const CliOptions& options, engine::Automation& automation, std::ostream& err, bool showProgress,
                    const StopRequest& stopRequested)
{
    const std::vector<std::string> documents =
        CollectDocumentsReporting(options.paths, options.extension, err, "process");
    // CollectDocumentsReporting has already said why the list is empty.
    if (documents.empty())
        return kBadUsage;
    if (!common::FolderExists(options.outputFolder)) {
        err << ReportLine("", "output folder does not exist: " + common::QuotedForTerminal(options.outputFolder))
            << '\n';
        return kBadUsage;
    }
    // One LibreOffice for the run's .doc, .dot, .rtf and .odt documents, ended with the run.
    const engine::OfficeBatch office;
    return BatchCommand(options, automation, err, showProgress, documents, stopRequested).run();
}

} // namespace cli
