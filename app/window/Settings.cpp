#include "app/window/Settings.h"

#include <QFile>
#include <QSettings>
#include <algorithm>

#include "app/window/Paths.h"
#include "convert/AtomicFile.h"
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

// How much of the title bar must show for a pointer to grab it, with some room for the buttons.
constexpr int kTitleBarReach = 48;

bool TitleBarReachable(const Settings& settings, const QRect& screen) {
    return settings.top >= screen.top() && settings.top <= screen.bottom() - kTitleBarReach &&
           qint64(settings.left) + settings.width >= qint64(screen.left()) + kTitleBarReach &&
           settings.left <= screen.right() - kTitleBarReach;
}

bool SizeFits(const Settings& settings, const QRect& screen) {
    return settings.width > 0 && settings.height > 0 && settings.width <= screen.width() &&
           settings.height <= screen.height();
}

}  // namespace

Settings FitToScreens(Settings settings, const QList<QRect>& screens) {
    if (screens.isEmpty()) {
        return settings;
    }
    const Settings defaults;
    const QPoint place(settings.left, settings.top);
    const auto holdsPlace = [&place](const QRect& screen) { return screen.contains(place); };
    const auto placed = std::find_if(screens.begin(), screens.end(), holdsPlace);
    if (!SizeFits(settings, placed == screens.end() ? screens.constFirst() : *placed)) {
        settings.width = defaults.width;
        settings.height = defaults.height;
    }
    const auto reachable = [&settings](const QRect& screen) {
        return TitleBarReachable(settings, screen);
    };
    if (std::none_of(screens.begin(), screens.end(), reachable)) {
        settings.left = defaults.left;
        settings.top = defaults.top;
    }
    return settings;
}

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
        throw FileError::UnableToWrite(LocalPath(file));
    }
    SyncToDisk(LocalPath(file));
}

}  // namespace scribolt
