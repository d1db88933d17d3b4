// SPDX-License-Identifier: GPL-3.0-or-later
// A page opened in the window and saved or previewed unchanged is the same file, byte for byte:
// whatever its encoding, its line ends, or the bytes in it that its encoding does not allow.

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <functional>

#include "app/window/KeptText.h"
#include "tests/app/TakenText.h"
#include "tests/app/WindowFixture.h"

namespace scribolt::testing {
namespace {

// The text the pane shows: a kept line end and a Shift+Enter as line breaks, any other kept code
// as the character shown for it.
QString ShownText(const QPlainTextEdit& pane) {
    QString text = TakenText(pane);
    ShowKeptCodes(text);
    return text.replace(QChar::LineSeparator, u'\n');
}

enum class Units { Bytes, Utf16Le, Utf16Be };

// A page: its byte-order mark, and the rest of it.
struct RoundTripPage {
    const char* name;
    Units units;
    std::string mark;
    std::string body;
    QString shown;  // what the result pane shows, when it is checked

    // ASCII as this page stores it.
    std::string Ascii(const std::string& text) const {
        std::string bytes;
        for (const char c : text) {
            bytes += units == Units::Bytes     ? std::string{c}
                     : units == Units::Utf16Le ? std::string{c, '\0'}
                                               : std::string{'\0', c};
        }
        return bytes;
    }
    std::string Bytes() const { return mark + body; }
    // The page with a line of `length` characters of tags and words opening its first line and
    // again the last: the pane holds such lines as several blocks joined by soft breaks.
    std::string WithLongLines(std::size_t length) const {
        std::string line;
        while (line.size() < length) {
            line += "<b>word</b> tail ";
        }
        return mark + Ascii(line) + body + Ascii(line) + body;
    }
    // The page over 1 MB, which the window reads and fills as long work: its body and long lines
    // over and over.
    std::string Large() const {
        std::string bytes = mark;
        while (bytes.size() < (3u << 19)) {
            bytes += body;
            bytes += WithLongLines(5'000).substr(mark.size());
        }
        return bytes;
    }
};

std::string Utf16(std::u16string_view text, Units units) {
    std::string bytes;
    for (const char16_t unit : text) {
        const char low = char(unit & 0xFF);
        const char high = char(unit >> 8);
        bytes += units == Units::Utf16Le ? std::string{low, high} : std::string{high, low};
    }
    return bytes;
}

const RoundTripPage kPages[] = {
    {"lf_page_with_one_crlf", Units::Bytes, "", "<p>a\nb\r\nc\n", "<p>a\nb\nc\n"},
    {"crlf_page_with_lone_lf_and_cr", Units::Bytes, "", "<p>a\r\nb\nc\rd\r\n", "<p>a\nb\nc\nd\n"},
    {"cr_page_with_an_lf", Units::Bytes, "", "a\rb\nc\r", {}},
    {"crlf_page_ending_in_a_lone_cr", Units::Bytes, "", "caf\xE9\r\n\x80\r",
     QString::fromUtf8("caf\u00e9\n\u20ac\n")},
    {"utf8_separators_and_noncharacters", Units::Bytes, "",
     "a\xE2\x80\xA8"
     "b\xE2\x80\xA9"
     "c\xEF\xB7\x90"
     "d\xEF\xB7\x91\n\xE2\x98\x83\n",
     QString::fromUtf8("a\nb\nc\ufffdd\ufffd\n\u2603\n")},
    {"utf8_mark_then_byte_e9", Units::Bytes, "\xEF\xBB\xBF", "caf\xE9 \xC3\xA9\r\nx\r\n",
     QString::fromUtf8("caf\u00e9 \u00e9\nx\n")},
    {"utf8_mark_then_malformed_sequences",
     Units::Bytes,
     "\xEF\xBB\xBF",
     "<p>\xC0\xAF \xED\xA0\x80 \xF4\x90\x80\x80\n\xE2\x82",
     {}},
    {"utf16le_crlf", Units::Utf16Le, "\xFF\xFE",
     Utf16(u"Caf\u00e9\r\n<b>\u2603</b>\r\n", Units::Utf16Le),
     QString::fromUtf8("Caf\u00e9\n<b>\u2603</b>\n")},
    {"utf16le_mixed",
     Units::Utf16Le,
     "\xFF\xFE",
     Utf16(u"a\r\nb\nc\rd\u2028e\u2029f\uFDD0\r\n", Units::Utf16Le),
     {}},
    {"utf16be_lf", Units::Utf16Be, "\xFE\xFF", Utf16(u"x\ny\r\n\U0001F600\n", Units::Utf16Be), {}},
    {"utf16le_unpaired_surrogates_and_an_odd_byte",
     Units::Utf16Le,
     "\xFF\xFE",
     Utf16(std::u16string{u'a', char16_t(0xD800), u'\n', char16_t(0xDC00), u'b'}, Units::Utf16Le) +
         "\x41",
     {}},
    {"windows_1252_every_byte",
     Units::Bytes,
     "",
     [] {
         std::string all;
         for (int byte = 1; byte < 256; ++byte) {
             all += char(byte);
         }
         return all;
     }(),
     {}},
};

class PageRoundTripTest : public WindowTest {
protected:
    // Saves the result through the save dialog as `name` and gives the file's bytes.
    std::string SaveResult(MainWindow& form, const QString& name) {
        const QString path = Path(name);
        dialogs_.fileAnswers = {path};
        Button(form, "SaveB")->click();
        WaitForJob(form);
        return ReadFile(path);
    }

    std::string Preview(MainWindow& form) {
        Button(form, "Preview")->click();
        WaitForJob(form);
        return ReadFile(PreviewFile());
    }

    static void WaitForJob(const MainWindow& form) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return Button(form, "cancel")->isHidden(); }, 120000))
            << "the job did not end";
        QCoreApplication::processEvents();
    }

    // Opens `bytes` as a page the way `open` does, then saves and previews it unchanged.
    void ExpectRoundTrip(const std::string& bytes, const QString& shown,
                         const std::function<std::unique_ptr<MainWindow>(const QString&)>& open) {
        ++round_;
        const QString path = WriteFile(QString("page-%1.htm").arg(round_), bytes);
        const std::unique_ptr<MainWindow> form = open(path);
        WaitForJob(*form);
        if (!shown.isNull()) {
            EXPECT_EQ(ShownText(*Pane(*form, "output")), shown);
        }
        EXPECT_TRUE(Same(SaveResult(*form, QString("saved-%1.htm").arg(round_)), bytes));
        EXPECT_TRUE(Same(Preview(*form), bytes));
        EXPECT_TRUE(dialogs_.Texts(Kind::Error).isEmpty());
        dialogs_.shown.clear();
    }

    std::unique_ptr<MainWindow> StartedWith(const QString& path) {
        auto form = Start({path});
        Show(*form);
        return form;
    }

    std::unique_ptr<MainWindow> Dropped(const QString& path) {
        auto form = Start();
        Show(*form);
        DropFiles(Pane(*form, "output")->viewport(), {path});
        return form;
    }

    int round_ = 0;

    // Compares pages of megabytes; a failure names where they part instead of printing them.
    static ::testing::AssertionResult Same(const std::string& actual, const std::string& expected) {
        if (actual == expected) {
            return ::testing::AssertionSuccess();
        }
        const auto parted =
            std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
        return ::testing::AssertionFailure()
               << "sizes " << actual.size() << " and " << expected.size() << ", parting at byte "
               << (parted.first - actual.begin());
    }
};

TEST_F(PageRoundTripTest, PagesNamedAtStartOrDroppedAreSavedAndPreviewedByteForByte) {
    for (const RoundTripPage& page : kPages) {
        SCOPED_TRACE(page.name);
        {
            SCOPED_TRACE("named at start");
            ExpectRoundTrip(page.Bytes(), page.shown,
                            [this](const QString& path) { return StartedWith(path); });
        }
        {
            SCOPED_TRACE("dropped");
            ExpectRoundTrip(page.Bytes(), page.shown,
                            [this](const QString& path) { return Dropped(path); });
        }
        {
            SCOPED_TRACE("lines over 4,096 characters");
            ExpectRoundTrip(page.WithLongLines(10'000), {},
                            [this](const QString& path) { return StartedWith(path); });
        }
    }
}

// A page over 1 MB is read in a worker and filled into the pane in slices, and Preview takes it
// between events: the same bytes all the same.
TEST_F(PageRoundTripTest, LargePagesAreSavedAndPreviewedByteForByte) {
    for (const RoundTripPage& page : kPages) {
        SCOPED_TRACE(page.name);
        ExpectRoundTrip(page.Large(), {}, [this](const QString& path) { return Dropped(path); });
    }
}

// An edited page that a dropped one replaced comes back by Undo with its marks: a small one as
// its own document, a large one through its text copy and a fill. Saved, it is the page as it
// was read with the typed character at its end.
TEST_F(PageRoundTripTest, APageBroughtBackByUndoKeepsItsBytes) {
    for (const RoundTripPage& page : kPages) {
        for (const bool large : {false, true}) {
            SCOPED_TRACE(std::string(page.name) + (large ? ", large" : ", small"));
            const std::string bytes = large ? page.Large() : page.Bytes();
            ++round_;
            auto form = StartedWith(WriteFile(QString("page-%1.htm").arg(round_), bytes));
            WaitForJob(*form);
            QPlainTextEdit& pane = *Pane(*form, "output");
            pane.setFocus();
            pane.moveCursor(QTextCursor::End);
            QTest::keyClick(&pane, Qt::Key_X);
            DropFiles(pane.viewport(), {WriteFile("other.htm", "<p>other</p>\n")});
            WaitForJob(*form);
            QTest::keyClick(&pane, Qt::Key_Z, Qt::ControlModifier);
            WaitForJob(*form);
            EXPECT_TRUE(Same(SaveResult(*form, QString("undone-%1.htm").arg(round_)),
                             bytes + page.Ascii("x")));
            EXPECT_TRUE(dialogs_.Texts(Kind::Error).isEmpty());
        }
    }
}

// What the pane shows of a kept character is what find and copy see: a byte that is not UTF-8
// after the mark is its Windows-1252 character, a kept line end a line break.
TEST_F(PageRoundTripTest, CopyAndFindSeeWhatThePaneShows) {
    const QString path = WriteFile("page.htm", "\xEF\xBB\xBF<p>caf\xE9</p>\nx\ry\xEF\xB7\x90\n");
    auto form = StartedWith(path);
    QPlainTextEdit& pane = *Pane(*form, "output");
    pane.selectAll();
    pane.copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QString::fromUtf8("<p>caf\u00e9</p>\nx\ny\ufffd\n"));
    pane.moveCursor(QTextCursor::Start);
    EXPECT_TRUE(pane.find(QString::fromUtf8("caf\u00e9")));
    Button(*form, "bCopy")->click();
    WaitForJob(*form);
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QString::fromUtf8("<p>caf\u00e9</p>\nx\ny\ufffd\n"));
}

// Copy and Copy Result give the same characters for the same text: those a plain QPlainTextEdit's
// Copy gives for what the pane shows (every line break a "\n", a no-break space a space). Each
// page is copied whole both ways, after `typed` keys at its start where a row has them.
TEST_F(PageRoundTripTest, CopyAndCopyResultGiveWhatAPlainEditorsCopyGives) {
    struct Case {
        const char* name;
        std::string bytes;
        QString shown;  // what the pane shows, a line break as "\n"
        QString copied;
        QString typed;  // a U+2028 is typed as Shift+Enter
    };
    const auto U = [](const char* utf8) { return QString::fromUtf8(utf8); };
    const QString longLine = QString("word\u00a0").repeated(3000);
    const Case cases[] = {
        {"no-break space, UTF-8",
         "\xEF\xBB\xBF"
         "a\xC2\xA0"
         "b",
         U("a\u00a0b"),
         "a b",
         {}},
        {"no-break space, Windows-1252",
         "a\xA0"
         "b\r\n",
         U("a\u00a0b\n"),
         "a b\n",
         {}},
        {"no-break space in a long line",
         "\xEF\xBB\xBF" + longLine.toStdString(),
         longLine,
         QString("word ").repeated(3000),
         {}},
        {"line separator of the file",
         "\xEF\xBB\xBF"
         "a\xE2\x80\xA8"
         "b",
         "a\nb",
         "a\nb",
         {}},
        {"paragraph separator of the file",
         "\xEF\xBB\xBF"
         "a\xE2\x80\xA9"
         "b",
         "a\nb",
         "a\nb",
         {}},
        {"Shift+Enter", "b", "a\nb", "a\nb", U("a\u2028")},
        {"lone CR in a CR LF page", "a\rb\r\nc\r\n", "a\nb\nc\n", "a\nb\nc\n", {}},
        {"frame mark",
         "\xEF\xBB\xBF"
         "a\xEF\xB7\x90"
         "b",
         U("a\ufffdb"),
         U("a\ufffdb"),
         {}},
        {"byte E9 after a UTF-8 mark",
         "\xEF\xBB\xBF"
         "caf\xE9",
         U("caf\u00e9"),
         U("caf\u00e9"),
         {}},
        {"byte A0 after a UTF-8 mark",
         "\xEF\xBB\xBF"
         "a\xA0"
         "b",
         U("a\u00a0b"),
         "a b",
         {}},
        {"tab, surrogate pair, combining mark",
         "\xEF\xBB\xBF"
         "a\tb\xF0\x9F\x98\x80"
         "e\xCC\x81",
         U("a\tb\U0001F600e\u0301"),
         U("a\tb\U0001F600e\u0301"),
         {}},
    };
    QClipboard& clipboard = *QGuiApplication::clipboard();
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        QPlainTextEdit plain;
        plain.setPlainText(each.shown);
        plain.selectAll();
        plain.copy();
        ASSERT_EQ(clipboard.text(), each.copied) << "the row expects what a plain editor copies";

        const auto form = StartedWith(WriteFile("copied.htm", each.bytes));
        WaitForJob(*form);
        QPlainTextEdit& pane = *Pane(*form, "output");
        pane.setFocus();
        pane.moveCursor(QTextCursor::Start);
        for (const QChar typed : each.typed) {
            if (typed == QChar::LineSeparator) {
                QTest::keyClick(&pane, Qt::Key_Return, Qt::ShiftModifier);
            } else {
                QTest::keyClicks(&pane, QString(typed));
            }
        }
        ASSERT_EQ(ShownText(pane), each.shown);
        pane.selectAll();
        QTest::keyClick(&pane, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(clipboard.text(), each.copied) << "Copy";
        clipboard.clear();
        Button(*form, "bCopy")->click();
        WaitForJob(*form);
        EXPECT_EQ(clipboard.text(), each.copied) << "Copy Result";
    }
}

// An edit changes what it edits: the other lines keep their own line ends, a line break typed
// or pasted is the page's own, and text typed or pasted beside a kept byte or line end is text.
TEST_F(PageRoundTripTest, AnEditKeepsTheLineEndsElsewhere) {
    const QString path = WriteFile("page.htm",
                                   "\xEF\xBB\xBF"
                                   "one\xE9\r\ntwo\nthree\r\rfour\xE2\x80\xA8"
                                   "five\r\n");
    auto form = StartedWith(path);
    QPlainTextEdit& pane = *Pane(*form, "output");
    pane.setFocus();
    const auto caretAtEndOfLine = [&pane](int block) {
        QTextCursor cursor(pane.document()->findBlockByNumber(block));
        cursor.movePosition(QTextCursor::EndOfBlock);
        pane.setTextCursor(cursor);
    };
    QGuiApplication::clipboard()->setText("p\nq");
    caretAtEndOfLine(0);  // after the kept byte E9
    pane.paste();
    QTest::keyClick(&pane, Qt::Key_X);
    caretAtEndOfLine(3);  // "three", which a lone CR ends
    QTest::keyClick(&pane, Qt::Key_Return);
    caretAtEndOfLine(5);  // the empty line after that lone CR, which another one ends
    pane.paste();
    EXPECT_EQ(SaveResult(*form, "edited.htm"),
              "\xEF\xBB\xBF"
              "one\xE9p\r\nqx\r\ntwo\nthree\r\n\rp\r\nq\rfour\xE2\x80\xA8"
              "five\r\n");
}

}  // namespace
}  // namespace scribolt::testing
