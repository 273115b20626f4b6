// Main window handler of the batch run: the window's controls seen through the run's window interface.
#include "revisions/BatchRun.h"
#include "ui/Form1.h"

#include <QProgressBar>
#include <QString>

namespace ui {

namespace {

// Lets the batch run read the list and options and drive the progress bar and pointer through its
// own interface. Each override forwards to the form it holds, and the progress value and text go
// to the bar separately.
class Form1BatchWindow : public revisions::BatchWindow
{
public:
    explicit Form1BatchWindow(Form1& form) : m_form(form) {}

    std::size_t listCount() override { return m_form.list().count(); }
    std::string listText(std::size_t i) override { return m_form.list().text(i); }
    std::string outputFolder() override { return m_form.outputFolder(); }
    bool acceptSelected() override { return m_form.acceptSelected(); }
    int check1State() override { return m_form.check1State(); }
    void setProgressValue(int value) override { m_form.ProgressBar1->setValue(value); }
    void setProgressText(const std::string& text) override
    {
        m_form.ProgressBar1->setFormat(QString::fromStdString(text));
    }
    void setMousePointer(int pointer) override { m_form.setMousePointer(pointer); }
    void yield() override { m_form.yield(); }

private:
    Form1& m_form;
};

} // namespace

void Form1::PushButton7_Click()
{
    Form1BatchWindow window(*this);
    // The adapter exists only for this call. BatchRunning goes to the run by reference, and the
    // run uses it to turn away a second press while it works.
    revisions::PushButton7_Click(window, {prompts(), reporter(), automation()}, BatchRunning);
}

} // namespace ui
