// SPDX-License-Identifier: GPL-3.0-or-later
// Every text of the window has a translation in each shipped catalogue, and the translation
// keeps what the program fills in (%1, %2) and the access letter ("&F") of its source.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include "tests/support/BuildPlaces.h"
#include "tests/support/TempFolder.h"

namespace scribolt::testing {
namespace {

struct Message {
    QString context;
    QString source;
    QString translation;
    QString type;  // "unfinished", "vanished" or "obsolete" when not a finished translation
};

// The folder of the catalogues in the sources.
QString Translations() {
    return QFile::decodeName(kSourceDir) + "/app/window/translations";
}

std::vector<Message> ReadCatalogue(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    QXmlStreamReader xml(&file);
    std::vector<Message> messages;
    QString context;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) {
            continue;
        }
        if (xml.name() == u"name") {
            context = xml.readElementText();
        } else if (xml.name() == u"message") {
            messages.push_back({context, {}, {}, {}});
        } else if (xml.name() == u"source") {
            messages.back().source = xml.readElementText();
        } else if (xml.name() == u"translation") {
            messages.back().type = xml.attributes().value("type").toString();
            messages.back().translation = xml.readElementText();
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return messages;
}

// The catalogue as the sources of today make it: lupdate adds texts the sources gained as
// unfinished and marks those they lost as vanished.
QString CatalogueOfTodaysSources(const QString& catalogue, const TempFolder& scratch) {
    const QString copy = QString::fromStdString(scratch.Path("catalogue.ts"));
    EXPECT_TRUE(QFile::copy(catalogue, copy));
    QFile(copy).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    QProcess lupdate;
    const QString sources = QFile::decodeName(kSourceDir);
    lupdate.start(
        QFile::decodeName(kLupdateBinary),
        {"-silent", "-locations", "none", "-I", sources, sources + "/app/window", "-ts", copy});
    EXPECT_TRUE(lupdate.waitForFinished(60000));
    EXPECT_EQ(lupdate.exitCode(), 0) << lupdate.readAllStandardError().toStdString();
    return copy;
}

QStringList Placeholders(const QString& text) {
    static const QRegularExpression placeholder("%[1-9]");
    QStringList found;
    for (const QRegularExpressionMatch& match : placeholder.globalMatch(text)) {
        found << match.captured();
    }
    found.sort();
    return found;
}

// Access letters: "&" before a letter or digit, not a character reference such as "&#64;" or
// "&lt;", nor the "&&" of a plain ampersand.
int AccessLetters(const QString& text) {
    static const QRegularExpression letter("&(?:&|#?\\w+;|(\\w))");
    int count = 0;
    for (const QRegularExpressionMatch& match : letter.globalMatch(text)) {
        count += match.hasCaptured(1) ? 1 : 0;
    }
    return count;
}

std::string Problems(const Message& message) {
    if (!message.type.isEmpty()) {
        return message.type.toStdString();
    }
    if (message.translation.trimmed().isEmpty()) {
        return "empty";
    }
    if (Placeholders(message.source) != Placeholders(message.translation)) {
        return "placeholders differ";
    }
    if (AccessLetters(message.source) != AccessLetters(message.translation)) {
        return "access letters differ";
    }
    return {};
}

TEST(TranslationCatalogue, EveryTextOfTheWindowIsTranslatedWhole) {
    const QStringList catalogues = QDir(Translations()).entryList({"scribolt_*.ts"});
    ASSERT_TRUE(catalogues.contains("scribolt_de.ts")) << catalogues.join(' ').toStdString();
    for (const QString& name : catalogues) {
        const TempFolder scratch;
        const std::vector<Message> messages =
            ReadCatalogue(CatalogueOfTodaysSources(Translations() + "/" + name, scratch));
        EXPECT_GT(messages.size(), 80u) << name.toStdString();
        for (const Message& message : messages) {
            const std::string problem = Problems(message);
            EXPECT_EQ(problem, "") << name.toStdString() << ", " << message.context.toStdString()
                                   << ": \"" << message.source.toStdString() << "\"";
        }
    }
}

TEST(TranslationCatalogue, AccessLettersAreCountedAsTheMenuShowsThem) {
    EXPECT_EQ(AccessLetters("Open &File"), 1);
    EXPECT_EQ(AccessLetters("Fi&nd what:"), 1);
    EXPECT_EQ(AccessLetters("<code>&#64;</code> and &lt;p&gt;"), 0);
    EXPECT_EQ(AccessLetters("Tom && Jerry"), 0);
}

}  // namespace
}  // namespace scribolt::testing
