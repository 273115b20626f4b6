#include "app/qt/QtSettingsStore.h"

#include <QByteArray>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryFile>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <unistd.h>

namespace app {

namespace {

QSettings openStore()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Keldrune"),
                     QStringLiteral("Corvanel"));
}

// QSettings says only that a write failed; the reason is found by trying what the write needs: the
// file itself, its folder, and room for a new file beside it (the file is replaced, never rewritten).
std::string whyNotWritable(const QString& fileName)
{
    const QByteArray file = fileName.toLocal8Bit();
    if (::access(file.constData(), F_OK) == 0 && ::access(file.constData(), W_OK) != 0)
        return std::strerror(errno);
    const QString folder = QFileInfo(fileName).absolutePath();
    if (::access(folder.toLocal8Bit().constData(), W_OK) != 0)
        return std::strerror(errno);
    QTemporaryFile probe(folder + QStringLiteral("/.corvanel-probe-XXXXXX"));
    if (!probe.open())
        return probe.errorString().toStdString();
    if (probe.write(QByteArray(4096, '\n')) != 4096 || !probe.flush())
        return probe.errorString().toStdString();
    return "the file could not be replaced";
}

void throwOnError(const QSettings& settings, const char* action)
{
    if (settings.status() == QSettings::AccessError)
        throw std::runtime_error(std::string("The settings store could not be ") + action + ": " +
                                 settings.fileName().toStdString());
    if (settings.status() == QSettings::FormatError)
        throw std::runtime_error("The settings store is damaged: " + settings.fileName().toStdString());
}

} // namespace

std::string QtSettingsStore::ReadSetting(const std::string& key, const std::string& defaultValue)
{
    QSettings settings = openStore();
    const QVariant value = settings.value(QString::fromStdString(key));
    // A write that failed leaves its values pending in Qt's shared copy of the file, and every later
    // access reports that again; a read fails only when the file itself cannot be read.
    const QByteArray file = settings.fileName().toLocal8Bit();
    const bool unreadable = ::access(file.constData(), R_OK) != 0 && errno != ENOENT;
    if (settings.status() != QSettings::AccessError || unreadable)
        throwOnError(settings, "read");
    if (!value.isValid())
        return defaultValue;
    return value.toString().toStdString();
}

void QtSettingsStore::StoreSetting(const std::string& key, const std::string& value)
{
    QSettings settings = openStore();
    settings.setValue(QString::fromStdString(key), QString::fromStdString(value));
    settings.sync();
    if (settings.status() == QSettings::AccessError)
        throw std::runtime_error("The settings store could not be written: " + settings.fileName().toStdString() +
                                 " (" + whyNotWritable(settings.fileName()) + ")");
    throwOnError(settings, "written");
}

} // namespace app
