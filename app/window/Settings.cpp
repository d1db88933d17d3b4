#include "app/window/Settings.h"

#include <QFile>
#include <QSettings>

#include "convert/FileError.h"

namespace scribolt {

namespace {

// A QStringList (a value with a comma) or anything else that is not a whole number gives the
// default.
int ReadInt(const QSettings& ini, const QString& key, int defaultValue) {
    bool ok = false;
    const int value = ini.value(key).toString().trimmed().toInt(&ok);
    return ok ? value : defaultValue;
}

QString ReadFolder(const QSettings& ini, const QString& key, const QString& defaultFolder) {
    const QString value = ini.value(key).toString();
    return value.isEmpty() ? defaultFolder : value;
}

}  // namespace

Settings ReadSettings(const QString& file, const QString& defaultFolder) {
    const QSettings ini(file, QSettings::IniFormat);
    Settings settings;
    settings.left = ReadInt(ini, "window/left", settings.left);
    settings.top = ReadInt(ini, "window/top", settings.top);
    settings.width = ReadInt(ini, "window/width", settings.width);
    settings.height = ReadInt(ini, "window/height", settings.height);
    settings.openFolder = ReadFolder(ini, "dir/open", defaultFolder);
    settings.saveFolder = ReadFolder(ini, "dir/save", defaultFolder);
    return settings;
}

void WriteSettings(const QString& file, const Settings& settings) {
    QSettings ini(file, QSettings::IniFormat);
    ini.setValue("window/left", settings.left);
    ini.setValue("window/top", settings.top);
    ini.setValue("window/width", settings.width);
    ini.setValue("window/height", settings.height);
    ini.setValue("dir/open", settings.openFolder);
    ini.setValue("dir/save", settings.saveFolder);
    ini.sync();
    if (ini.status() != QSettings::NoError) {
        throw FileError::UnableToWrite(QFile::encodeName(file).toStdString());
    }
}

}  // namespace scribolt
