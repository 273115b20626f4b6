#include "app/qt/QtDesktop.h"

#include <QDesktopServices>
#include <QUrl>

namespace app {

bool QtDesktop::openUrl(const std::string& url)
{
    const QString text = QString::fromStdString(url);
    // A local folder has no scheme; anything else is a web address.
    const QUrl target = text.startsWith('/') ? QUrl::fromLocalFile(text) : QUrl(text);
    return QDesktopServices::openUrl(target);
}

} // namespace app
