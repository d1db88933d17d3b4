// SPDX-License-Identifier: GPL-3.0-or-later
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

// The window at its default place, moved as far as needed to show whole on `screen` (centred on
// it when it does not fit from there): with a large scale factor the screen's area is small.
void PlaceDefaultInside(Settings& settings, const QRect& screen) {
    const auto centredWhenCut = [](int place, int size, int start, int room) {
        return qint64(place) + size <= qint64(start) + room ? place
                                                            : start + std::max(0, room - size) / 2;
    };
    settings.left = centredWhenCut(settings.left, settings.width, screen.left(), screen.width());
    settings.top = centredWhenCut(settings.top, settings.height, screen.top(), screen.height());
}

// QSettings keeps the first error it meets, so a file it could not parse would report every
// later write as failed. A damaged file is emptied first (in place, so that a link to the user's
// settings elsewhere stays one); the status then tells a failed write alone.
void EmptyIfDamaged(const QString& file) {
    bool damaged = false;
    {
        const QSettings ini(file, QSettings::IniFormat);
        (void)ini.allKeys();  // parses every section
        damaged = ini.status() == QSettings::FormatError;
    }
    if (damaged) {
        QFile::resize(file, 0);
    }
}

}  // namespace

Settings FitToScreens(Settings settings, const QList<QRect>& screens, QSize least) {
    if (screens.isEmpty()) {
        return settings;
    }
    const Settings defaults;
    // The window is never smaller than its controls need, whatever the file says.
    settings.width = std::max(settings.width, least.width());
    settings.height = std::max(settings.height, least.height());
    const QPoint place(settings.left, settings.top);
    const auto holdsPlace = [&place](const QRect& screen) { return screen.contains(place); };
    const auto placed = std::find_if(screens.begin(), screens.end(), holdsPlace);
    if (!SizeFits(settings, placed == screens.end() ? screens.constFirst() : *placed)) {
        settings.width = std::max(defaults.width, least.width());
        settings.height = std::max(defaults.height, least.height());
    }
    const auto reachable = [&settings](const QRect& screen) {
        return TitleBarReachable(settings, screen);
    };
    if (std::none_of(screens.begin(), screens.end(), reachable)) {
        settings.left = defaults.left;
        settings.top = defaults.top;
    }
    if (settings.left == defaults.left && settings.top == defaults.top) {
        const auto holdsDefault = std::find_if(screens.begin(), screens.end(), [&](const QRect& r) {
            return r.contains(defaults.left, defaults.top);
        });
        PlaceDefaultInside(settings,
                           holdsDefault == screens.end() ? screens.constFirst() : *holdsDefault);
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

std::uint64_t ReadLargestFileSetting(const QString& file) {
    const QSettings ini(file, QSettings::IniFormat);
    bool ok = false;
    const qulonglong megabytes =
        ini.value("limits/largestFileMB").toString().trimmed().toULongLong(&ok);
    constexpr qulonglong kMegabyte = 1 << 20;
    return ok && megabytes <= UINT64_MAX / kMegabyte ? megabytes * kMegabyte : 0;
}

void WriteSettings(const QString& file, const Settings& settings) {
    EmptyIfDamaged(file);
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
