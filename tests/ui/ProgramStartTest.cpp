// The corvanel program itself: it starts, shows its window and saves a picture of it when asked.
#include "support/TempDir.h"

#include <QImage>
#include <QSettings>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <utility>

namespace {

TEST(ProgramStart, ShowsTheWindowAndSavesItsPicture)
{
    // No web page may open during the test, whatever the one-in-a-hundred draw gives.
    QSettings(QSettings::NativeFormat, QSettings::UserScope, "Keldrune", "Corvanel").setValue("MakerSite", "");
    testsupport::TempDir folder;
    const std::string picture = folder.file("window.png");
    const std::string command = "timeout 120 env CORVANEL_SCREENSHOT='" + picture + "' '" CORVANEL_PROGRAM "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const QImage image(QString::fromStdString(picture));
    EXPECT_EQ(image.size(), QSize(536, 506));
}

// Runs a shell command and gives what it printed on stdout and stderr, and its exit status.
std::pair<std::string, int> RunCommand(const std::string& command)
{
    std::string output;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return {output, -1};
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    const int status = ::pclose(pipe);
    return {output, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

TEST(ProgramStart, WithoutADisplaySaysSoInOneLineAndPointsToTheCommandLine)
{
    struct Case
    {
        const char* name;
        const char* environment;
    };
    const Case cases[] = {
        {"nothing set", "-u QT_QPA_PLATFORM"},
        {"X11 asked for", "QT_QPA_PLATFORM=xcb WAYLAND_DISPLAY="},
        {"Wayland then X11 asked for", "QT_QPA_PLATFORM='wayland;xcb'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [output, status] = RunCommand(std::string("timeout 60 env -u DISPLAY -u WAYLAND_DISPLAY ") +
                                                 c.environment + " '" CORVANEL_PROGRAM "'");
        EXPECT_EQ(status, 2);
        EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
        EXPECT_NE(output.find("graphical session"), std::string::npos) << output;
        EXPECT_NE(output.find("corvanel-batch"), std::string::npos) << output;
    }
}

} // namespace
