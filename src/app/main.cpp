// The corvanel program: builds the desktop services, runs the main window's start-up and shows it.
#include "app/PromptsErrorReporter.h"
#include "app/qt/QtDesktop.h"
#include "app/qt/QtPrompts.h"
#include "app/qt/QtSettingsStore.h"
#include "common/PathHelpers.h"
#include "engine/WordAutomation.h"
#include "ui/Form1.h"

#include <QApplication>
#include <QTimer>

#include <cstdlib>

namespace {

// With CORVANEL_SCREENSHOT set to a file name, the shown window saves a picture of itself there and the
// program ends.
void SaveScreenshotWhenAsked(ui::Form1& form)
{
    const char* target = std::getenv("CORVANEL_SCREENSHOT");
    if (!target || !*target)
        return;
    const QString file = QString::fromLocal8Bit(target);
    QTimer::singleShot(1500, &form, [&form, file] {
        const bool saved = form.grab().save(file, "PNG");
        QCoreApplication::exit(saved ? 0 : 1);
    });
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));

    app::QtSettingsStore settings;
    app::QtPrompts prompts;
    app::QtDesktop desktop;
    engine::NativeAutomation automation;
    app::PromptsErrorReporter reporter(prompts, settings);

    const std::string resources = common::ResourceFolder(QCoreApplication::applicationDirPath().toStdString());
    ui::Form1 form(ui::Form1Services{prompts, settings, desktop, automation, reporter, resources, {}, {}, {}, {}, {}});
    prompts.setParent(&form);
    if (!form.Form_Load())
        return 0;
    form.show();
    SaveScreenshotWhenAsked(form);
    return application.exec();
}
