// The corvanel program itself: it starts, shows its window and saves a picture of it when asked.
#include "support/TempDir.h"

#include <QImage>
#include <QSettings>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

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

} // namespace
