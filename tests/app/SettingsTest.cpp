#include "app/window/Settings.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "convert/FileError.h"

namespace scribolt {
namespace {

class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    QString WriteIni(const QByteArray& text) {
        QFile file(path_);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return path_;
    }

    QTemporaryDir dir_;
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
    const Settings written{12, -3, 640, 480, "/data/in/", "/data/out dir/"};
    WriteSettings(path_, written);

    const Settings read = ReadSettings(path_, "/home/u/");
    EXPECT_EQ(read.left, 12);
    EXPECT_EQ(read.top, -3);
    EXPECT_EQ(read.width, 640);
    EXPECT_EQ(read.height, 480);
    EXPECT_EQ(read.openFolder, "/data/in/");
    EXPECT_EQ(read.saveFolder, "/data/out dir/");

    QFile file(path_);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("[window]")) << text.toStdString();
    EXPECT_TRUE(text.contains("left=12")) << text.toStdString();
    EXPECT_TRUE(text.contains("[dir]")) << text.toStdString();
}

TEST_F(SettingsFile, WindowValuesThatAreNotWholeNumbersGiveTheDefaults) {
    WriteIni("[window]\nleft=abc\ntop=12.5\nwidth=1,2\nheight=\n[dir]\nopen=/x/\n");
    const Settings settings = ReadSettings(path_, "/home/u/");
    EXPECT_EQ(settings.left, 100);
    EXPECT_EQ(settings.top, 100);
    EXPECT_EQ(settings.width, 509);
    EXPECT_EQ(settings.height, 165);
    EXPECT_EQ(settings.openFolder, "/x/");
    EXPECT_EQ(settings.saveFolder, "/home/u/");
}

TEST_F(SettingsFile, UnwritableLocationThrowsUnableToWrite) {
    // A path below a regular file cannot be created, not even by root.
    WriteIni("");
    const QString unwritable = path_ + "/scribolt.ini";
    try {
        WriteSettings(unwritable, Settings{});
        FAIL() << "no error";
    } catch (const FileError& error) {
        EXPECT_EQ(QString::fromUtf8(error.what()), "Unable to write to " + unwritable);
    }
}

}  // namespace
}  // namespace scribolt
