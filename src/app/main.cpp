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

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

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

bool IsSet(const char* variable)
{
    const char* value = std::getenv(variable);
    return value && *value;
}

// Whether one of the platforms QT_QPA_PLATFORM names (a ";"-separated list) or, without it, the
// default ones can start: Qt aborts with a core dump when none can.
bool HasGraphicalSession()
{
    const char* platforms = std::getenv("QT_QPA_PLATFORM");
    if (!platforms || !*platforms)
        return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY");
    std::istringstream list(platforms);
    std::string platform;
    while (std::getline(list, platform, ';')) {
        platform = platform.substr(0, platform.find(':'));
        if (platform == "xcb") {
            if (IsSet("DISPLAY"))
                return true;
        } else if (platform.rfind("wayland", 0) == 0) {
            if (IsSet("WAYLAND_DISPLAY"))
                return true;
        } else {
            // offscreen, minimal, vnc, eglfs, linuxfb and the like need no display server.
            return true;
        }
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (!HasGraphicalSession()) {
        std::fputs("corvanel: the window needs a graphical session and none was found (no DISPLAY or WAYLAND_DISPLAY); "
                   "use corvanel-batch to process documents without one\n",
                   stderr);
        return 2;
    }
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
