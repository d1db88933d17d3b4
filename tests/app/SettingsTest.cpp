// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/Settings.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "convert/FileError.h"

namespace scribolt {
namespace {

// Checks that window settings survive a trip through an INI file, that missing or bad values fall
// back to defaults, and that FitToScreens keeps a window within reach. The fixture gives each file
// test a fresh temporary folder, and path_ names a file there that does not exist until WriteIni
// or WriteSettings makes it. The FitToScreens tests need no file and pass plain numbers through
// Settings.
class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    // Replaces the whole file. The text is flushed when `file` goes out of scope, so it is on disk
    // once the call returns. The check is an EXPECT because an ASSERT cannot be used in a function
    // that returns a value.
    QString WriteIni(const QByteArray& text) {
        QFile file(path_);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return path_;
    }

    QTemporaryDir dir_;
    // Must stay below dir_: members are initialised in the order of their declaration, and this
    // one asks dir_ for its path.
    const QString path_ = dir_.filePath("scribolt.ini");
};

TEST_F(SettingsFile, MissingFileGivesTheDesignedPlaceAndTheHomeFolder) {
    const Settings settings = ReadSettings(path_, "/home/u/");
    EXPECT_EQ(settings.left, 100);
    EXPECT_EQ(settings.top, 100);
    EXPECT_EQ(settings.width, 509);
    EXPECT_EQ(settings.height, 165);
    EXPECT_EQ(settings.openFolder, "/home/u/");
    EXPECT_EQ(settings.saveFolder, "/home/u/");
}

TEST_F(SettingsFile, WrittenValuesReadBackAsIniSections) {
    // The negative top and the space in a folder name are the values most easily lost in a text
    // format.
    const Settings written{12, -3, 640, 480, "/data/in/", "/data/out dir/"};
    WriteSettings(path_, written);

    const Settings read = ReadSettings(path_, "/home/u/");
    EXPECT_EQ(read.left, 12);
    EXPECT_EQ(read.top, -3);
    EXPECT_EQ(read.width, 640);
    EXPECT_EQ(read.height, 480);
    EXPECT_EQ(read.openFolder, "/data/in/");
    EXPECT_EQ(read.saveFolder, "/data/out dir/");

    // Reading back would also succeed with any other format that the two functions agree on, so
    // the raw text is checked for its section and key names.
    QFile file(path_);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("[window]")) << text.toStdString();
    EXPECT_TRUE(text.contains("left=12")) << text.toStdString();
    EXPECT_TRUE(text.contains("[dir]")) << text.toStdString();
}

TEST_F(SettingsFile, WindowValuesThatAreNotWholeNumbersGiveTheDefaults) {
    // Each number is bad in its own way: a word, a fraction, a comma and nothing at all. The
    // folders are judged separately, so "/x/" is kept while the absent save folder becomes the
    // home folder.
    WriteIni("[window]\nleft=abc\ntop=12.5\nwidth=1,2\nheight=\n[dir]\nopen=/x/\n");
    const Settings settings = ReadSettings(path_, "/home/u/");
    EXPECT_EQ(settings.left, 100);
    EXPECT_EQ(settings.top, 100);
    EXPECT_EQ(settings.width, 509);
    EXPECT_EQ(settings.height, 165);
    EXPECT_EQ(settings.openFolder, "/x/");
    EXPECT_EQ(settings.saveFolder, "/home/u/");
}

// A file the settings reader could not parse is still replaced by the new settings, and closing
// reports no failure for it.
TEST_F(SettingsFile, DamagedFileIsRewrittenWithoutAFalseError) {
    struct Case {
        const char* name;
        QByteArray text;
    };
    const Case cases[] = {
        {"unclosed section", "[window\nleft=3\n"},
        {"bytes of another encoding", "\xff\xfe[window]\nleft=1\n"},
        {"key without a value", "left\n[window]\nleft=5\n"},
    };
    const Settings written{12, 30, 640, 480, "/data/in/", "/data/out/"};
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        WriteIni(each.text);
        EXPECT_NO_THROW(WriteSettings(path_, written));
        const Settings read = ReadSettings(path_, "/home/u/");
        // 12 differs from the 3, 1 and 5 in the damaged texts and from the default 100, so it can
        // only come from the new settings.
        EXPECT_EQ(read.left, 12);
        EXPECT_EQ(read.width, 640);
        EXPECT_EQ(read.saveFolder, "/data/out/");
    }
}

// Two screens side by side, each less its panel at the top.
TEST(FitToScreens, KeepsWhatShowsAndGivesTheDefaultsForTheRest) {
    // The rectangles are x, y, width and height. The first screen covers x 0 to 1279 and y 24 to
    // 1023, the second x 1280 to 3199 and y 24 to 1079.
    const QList<QRect> screens{{0, 24, 1280, 1000}, {1280, 24, 1920, 1056}};
    // Not a QRect: its right edge would overflow on the largest values.
    struct Box {
        int left, top, width, height;
        bool operator==(const Box&) const = default;
    };
    struct Case {
        const char* name;
        Box given;
        Box expected;  // the same, or with defaults in place
    };
    // Size and place fall back separately. A width of 1300 is too much for the first screen's
    // 1280, though the second would hold it, so the size becomes 509 x 165 and the place stays. At
    // -690 a 700 wide window shows only 10 columns, so the place becomes 100, 100 and the size
    // stays. A top of 1070 lies within the second screen's height, but x 30 to 729 is on the
    // first, which ends at 1023. -2147483647 - 1 is the smallest int.
    const Case cases[] = {
        {"fits", {30, 40, 700, 500}, {30, 40, 700, 500}},
        {"on the second screen, larger than the first",
         {1300, 30, 1800, 1000},
         {1300, 30, 1800, 1000}},
        {"partly off the right edge, title bar in reach",
         {1100, 100, 600, 300},
         {1100, 100, 600, 300}},
        {"whole screen", {0, 24, 1280, 1000}, {0, 24, 1280, 1000}},
        {"largest whole number", {100, 100, 2147483647, 2147483647}, {100, 100, 509, 165}},
        {"wider than its screen", {30, 40, 1300, 500}, {30, 40, 509, 165}},
        {"no size", {30, 40, 0, 0}, {30, 40, 509, 165}},
        {"negative size", {30, 40, -640, -480}, {30, 40, 509, 165}},
        {"title bar above the screens", {30, -2147483647 - 1, 700, 500}, {100, 100, 700, 500}},
        {"title bar under the panel", {30, 10, 700, 500}, {100, 100, 700, 500}},
        {"title bar below the screens", {30, 1070, 700, 500}, {100, 100, 700, 500}},
        {"left of the screens", {-2147483647 - 1, 40, 700, 500}, {100, 100, 700, 500}},
        {"only its right corner on screen", {-690, 40, 700, 500}, {100, 100, 700, 500}},
        {"right of the screens", {3200, 40, 700, 500}, {100, 100, 700, 500}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        Settings given;
        given.left = each.given.left;
        given.top = each.given.top;
        given.width = each.given.width;
        given.height = each.given.height;
        given.openFolder = "/in/";
        const Settings fitted = FitToScreens(given, screens);
        // The extra parentheses keep the preprocessor from splitting the macro's argument at the
        // commas inside the braces.
        EXPECT_TRUE((Box{fitted.left, fitted.top, fitted.width, fitted.height} == each.expected))
            << fitted.left << "," << fitted.top << " " << fitted.width << "x" << fitted.height;
        EXPECT_EQ(fitted.openFolder, "/in/");
    }
}

// The size the controls need wins over a smaller one, and the default place moves to show the
// whole window: a 1280 x 800 screen at scale factor 2 leaves 640 x 400 to a window that needs 589.
TEST(FitToScreens, TheFirstWindowShowsWholeOnASmallScaledScreen) {
    const QList<QRect> scaled{{0, 0, 640, 400}};
    const QSize least(589, 120);
    struct Case {
        const char* name;
        QRect given;
        QRect expected;
    };
    // In the first case 509 grows to 589, and 100 + 589 passes 640, so left becomes (640 - 589) /
    // 2 = 25, while 100 + 165 fits in 400 and top stays. In the second both directions overflow,
    // giving 40 / 2 = 20 and 20 / 2 = 10. The third ends exactly at 40 + 600 = 640 and is left
    // alone.
    const Case cases[] = {
        {"no settings yet", {100, 100, 509, 165}, {25, 100, 589, 165}},
        {"too tall from the default place", {100, 100, 600, 380}, {20, 10, 600, 380}},
        {"a place the user chose stays", {40, 30, 600, 200}, {40, 30, 600, 200}},
        {"smaller than the controls need", {10, 10, 300, 100}, {10, 10, 589, 120}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        Settings given;
        given.left = each.given.left();
        given.top = each.given.top();
        given.width = each.given.width();
        given.height = each.given.height();
        const Settings fitted = FitToScreens(given, scaled, least);
        // QRect will do here, as these numbers are far too small to overflow its edges.
        EXPECT_EQ(QRect(fitted.left, fitted.top, fitted.width, fitted.height), each.expected);
    }
}

TEST_F(SettingsFile, UnwritableLocationThrowsUnableToWrite) {
    // A path below a regular file cannot be created, not even by root.
    WriteIni("");
    const QString unwritable = path_ + "/scribolt.ini";
    // Caught by hand because the message is checked too. FAIL is reached only if WriteSettings
    // returns normally.
    try {
        WriteSettings(unwritable, Settings{});
        FAIL() << "no error";
    } catch (const FileError& error) {
        EXPECT_EQ(QString::fromUtf8(error.what()), "Unable to write to " + unwritable);
    }
}

}  // namespace
}  // namespace scribolt
