#include "app/qt/QtSettingsStore.h"

#include <QSettings>

#include <stdexcept>

namespace app {

namespace {

QSettings openStore()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Keldrune"),
                     QStringLiteral("Corvanel"));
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
    throwOnError(settings, "written");
}

} // namespace app
