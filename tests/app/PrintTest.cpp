// SPDX-License-Identifier: GPL-3.0-or-later
// Printing the result pane: through the print dialog into a PDF file, read back with pdftotext
// (Debian package poppler-utils).

#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextLayout>
#include <map>

#include "app/window/PagePrinter.h"
#include "tests/app/EditingFixture.h"

namespace scribolt::testing {
namespace {

// Prints the pane through the window's own menu and judges the PDF from outside, by what poppler's
// command-line tools read in it. A test sets the text with SetPage, then PrintToPdf queues a path
// as the dialog's answer and makes the menu choice. The static helpers turn the tools' output into
// lines, word positions or a grey level, while ShownRows gives the pane's own wrapping to compare
// with. Answers and choices go into dialogs_ before the menu choice, and the dialogs shown pile up
// there, so a test can check several prints at once.
class PrintTest : public EditingTest {
protected:
    // Chooses Print in the menu and prints into a PDF file.
    QString PrintToPdf(const QString& name) {
        // The path comes back whether or not anything was written to it, so a test can also ask
        // that no file exists there. Assigning the list, not adding to it, drops an answer left
        // from an earlier print.
        const QString path = Path(name);
        dialogs_.printAnswers = {path};
        Choose("pPrint");
        return path;
    }

    // What pdftotext reads from the file; pages end in a form feed.
    static QString PdfText(const QString& path, const QStringList& options = {}) {
        // The "-" in place of an output file sends the text to standard output. waitForFinished
        // also gives false when the program could not be started, which is how a missing tool
        // shows.
        QProcess pdftotext;
        pdftotext.start("pdftotext", options + QStringList{path, "-"});
        EXPECT_TRUE(pdftotext.waitForFinished()) << "pdftotext (poppler-utils) is needed";
        EXPECT_EQ(pdftotext.exitCode(), 0) << path.toStdString();
        return QString::fromUtf8(pdftotext.readAllStandardOutput());
    }

    // The printed lines with text, page after page.
    static QStringList PrintedLines(const QString& pdfText) {
        QStringList lines;
        // A form feed parts lines just as a line feed does, so "a\n\fb\n" gives "a" and "b". Blank
        // lines and indentation are lost here; a test about blank rows must measure positions or
        // ask DisplayedRows.
        for (const QString& line : pdfText.split(QRegularExpression("[\n\f]"))) {
            if (!line.trimmed().isEmpty()) {
                lines << line.trimmed();
            }
        }
        return lines;
    }

    // The printed pages' first lines, page after page.
    static QStringList FirstLines(const QString& pdfText) {
        QStringList firsts;
        // The form feed after the last page would leave an empty part behind it, hence
        // SkipEmptyParts. A page without text adds no entry, so the list's size counts pages with
        // text.
        for (const QString& page : pdfText.split(u'\f', Qt::SkipEmptyParts)) {
            const QStringList lines = PrintedLines(page);
            if (!lines.isEmpty()) {
                firsts << lines.first();
            }
        }
        return firsts;
    }

    // The darkest grey of the first printed page, rendered by pdftoppm.
    static int DarkestGrey(const QString& pdf) {
        // With -singlefile, pdftoppm writes to the prefix plus ".png" and adds no page number, so
        // the image's name is known beforehand.
        const QString prefix = pdf + "-page";
        QProcess pdftoppm;
        pdftoppm.start("pdftoppm",
                       {"-png", "-gray", "-r", "100", "-singlefile", "-f", "1", pdf, prefix});
        EXPECT_TRUE(pdftoppm.waitForFinished()) << "pdftoppm (poppler-utils) is needed";
        const QImage page(prefix + ".png");
        EXPECT_FALSE(page.isNull());
        // Starts at white: a page without ink gives 255, and so does an image that could not be
        // loaded, which has no pixels to visit.
        int darkest = 255;
        for (int y = 0; y < page.height(); ++y) {
            for (int x = 0; x < page.width(); ++x) {
                darkest = std::min(darkest, qGray(page.pixel(x, y)));
            }
        }
        return darkest;
    }

    // The top of each printed word, by its text.
    static std::map<QString, double> WordTops(const QString& pdf) {
        std::map<QString, double> tops;
        // With -bbox each word comes with its box, measured in points from the top of the page.
        // The pattern takes whole words of letters, digits and underscores; for a word printed
        // twice the map keeps the later top, so tests use distinct words.
        const QRegularExpression word(R"re(yMin="([\d.]+)" xMax="[\d.]+" yMax="[\d.]+">(\w+)<)re");
        for (const QRegularExpressionMatch& match : word.globalMatch(PdfText(pdf, {"-bbox"}))) {
            tops[match.captured(2)] = match.captured(1).toDouble();
        }
        return tops;
    }

    // The rows the pane shows, each trimmed, as its own layout wrapped them on screen.
    QStringList ShownRows() const {
        // Drawing the pane makes it lay out the blocks in view. A block not yet laid out has no
        // lines and would be missing from the rows.
        output_->grab();
        QStringList rows;
        for (QTextBlock block = output_->document()->begin(); block.isValid();
             block = block.next()) {
            for (int i = 0; i < block.layout()->lineCount(); ++i) {
                const QTextLine line = block.layout()->lineAt(i);
                // A wrapped row's text can include the space it broke at; trimming makes it equal
                // to what PrintedLines gives.
                rows << block.text().mid(line.textStart(), line.textLength()).trimmed();
            }
        }
        return rows;
    }
};

// Numbered words, as in "word0 word1 word2" for 3, so that a row lost, repeated or out of place
// shows in a comparison.
QString Paragraph(int words) {
    QStringList list;
    for (int i = 0; i < words; ++i) {
        list << QString("word%1").arg(i);
    }
    return list.join(' ');
}

TEST_F(PrintTest, DisplayedLinesArePrintedInOrder) {
    form_->resize(420, 500);
    // The closing line break gives the document a fourth, empty block after the title, the
    // paragraph and the last line. ShownRows therefore ends in an empty row, which is cut off
    // before comparing.
    SetPage("Title line\n" + Paragraph(60) + "\nLast line\n");
    const QStringList rows = ShownRows();
    ASSERT_GT(rows.size(), 5) << "the paragraph wraps into several rows";

    const QString pdf = PrintToPdf("page.pdf");
    EXPECT_EQ(PrintedLines(PdfText(pdf)), rows.mid(0, rows.size() - 1))
        << "each shown row is one printed line; the empty last line is left out";
    EXPECT_TRUE(dialogs_.Texts(Kind::Error).isEmpty());
    EXPECT_FALSE(OutputModified(*form_));
}

// Asks DisplayedRows itself, as blank rows do not survive PrintedLines. Only one empty row at the
// very end goes: "\n" makes two empty blocks and leaves one row, while the empty pane's single
// block leaves none.
TEST_F(PrintTest, EmptyLastLineIsNotCounted) {
    struct Case {
        const char* name;
        QString page;
        QStringList rows;
    };
    const Case cases[] = {
        {"final line break", "ab\ncd\n", {"ab", "cd"}},
        {"no final line break", "ab\ncd", {"ab", "cd"}},
        {"empty line inside", "ab\n\ncd", {"ab", "", "cd"}},
        {"only a line break", "\n", {""}},
        {"empty pane", "", {}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        SetPage(each.page);
        EXPECT_EQ(DisplayedRows(*output_), each.rows);
    }
}

TEST_F(PrintTest, RowWiderThanThePageGoesOnInTheNextPrintedLine) {
    // Wide enough for all 300 digits in one row on screen. They hold no space to break at, so the
    // printout has to part the row between characters.
    form_->resize(3000, 400);
    const QString row = QString("0123456789").repeated(30);
    SetPage(row);
    ASSERT_EQ(ShownRows(), QStringList{row}) << "the pane shows one row";

    const QStringList printed = PrintedLines(PdfText(PrintToPdf("wide.pdf")));
    EXPECT_GT(printed.size(), 1);
    // Joined with nothing between, the printed pieces must give the row again: no digit lost or
    // doubled where it was parted.
    EXPECT_EQ(printed.join(""), row);
}

TEST_F(PrintTest, FullPagesStartNewOnes) {
    QStringList lines;
    for (int i = 0; i < 150; ++i) {
        lines << QString("line %1").arg(i, 3, 10, QChar('0'));
    }
    SetPage(lines.join('\n'));
    const QString text = PdfText(PrintToPdf("long.pdf"));
    EXPECT_EQ(PrintedLines(text), lines);
    // Each page ends in one form feed, so their count is the number of pages.
    EXPECT_GE(text.count(u'\f'), 3) << "150 lines of 10 points take three A4 or Letter pages";
}

// The pane's 10-point font keeps its size in points on a printer of far higher resolution.
TEST_F(PrintTest, PrintedInThePanesFontAtItsPointSize) {
    SetPage("Sized words");
    const QString bbox = PdfText(PrintToPdf("font.pdf"), {"-bbox"});
    const QRegularExpression word(R"re(yMin="([\d.]+)" xMax="[\d.]+" yMax="([\d.]+)">Sized<)re");
    const QRegularExpressionMatch match = word.match(bbox);
    ASSERT_TRUE(match.hasMatch()) << bbox.toStdString();
    // The box runs from the top to the bottom of the line, so its height in points is somewhere
    // near the font's size, not exactly 10; the limits leave room for different fonts.
    const double height = match.captured(2).toDouble() - match.captured(1).toDouble();
    EXPECT_GT(height, 9.0);
    EXPECT_LT(height, 14.0);

    QProcess pdffonts;
    pdffonts.start("pdffonts", {Path("font.pdf")});
    ASSERT_TRUE(pdffonts.waitForFinished());
    const QString fonts = QString::fromUtf8(pdffonts.readAllStandardOutput());
    // fontInfo names the font really in use, which may differ from the one asked for. Font names
    // in a PDF have no spaces, as in "DejaVuSans", and may carry a subset prefix, so the name is
    // looked for inside the output.
    const QString family = output_->fontInfo().family().remove(' ');
    EXPECT_TRUE(fonts.contains(family)) << fonts.toStdString() << " lacks " << family.toStdString();
}

// Tabs stop every eight average character widths: about 45 points at 10 points, far from Qt's
// default of 80 device pixels.
TEST_F(PrintTest, TabsStopAtMultiplesOfEightAverageCharacterWidths) {
    // "a" and "abc" differ in width but both end before the first stop, so each "z" must start at
    // that same stop.
    SetPage("a\tz\nabc\tz");
    const QString bbox = PdfText(PrintToPdf("tabs.pdf"), {"-bbox"});
    std::map<QString, std::vector<double>> lefts;
    const QRegularExpression word(
        R"re(xMin="([\d.]+)" yMin="[\d.]+" xMax="[\d.]+" yMax="[\d.]+">(\w+)<)re");
    for (const QRegularExpressionMatch& match : word.globalMatch(bbox)) {
        lefts[match.captured(2)].push_back(match.captured(1).toDouble());
    }
    ASSERT_EQ(lefts["z"].size(), 2u) << bbox.toStdString();
    ASSERT_EQ(lefts["a"].size(), 1u) << bbox.toStdString();
    EXPECT_NEAR(lefts["z"][0], lefts["z"][1], 0.5) << "both tabs stop at the same place";
    // The "a" stands at the left edge, so this distance is one whole tab stop in points. A stop
    // left in device pixels would come out far shorter: at 1200 dots an inch, 80 pixels are 80 *
    // 72 / 1200 = 4.8 points.
    const double stop = lefts["z"][0] - lefts["a"][0];
    EXPECT_GT(stop, 35.0);
    EXPECT_LT(stop, 55.0);
}

// Whatever the screen's colours, the paper gets black text on white.
TEST_F(PrintTest, ADarkScreenPalettePrintsBlackText) {
    QPalette dark = form_->palette();
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::Text, QColor(235, 235, 235));
    // The pane takes its colours from the form's palette. Had they reached the paper, the darkest
    // grey would be about 30 with the background painted and about 235 without it, not 0.
    form_->setPalette(dark);
    SetPage("<p>Light words on a dark pane</p>");
    EXPECT_EQ(DarkestGrey(PrintToPdf("dark.pdf")), 0);
}

// The pages, copies and order chosen in the dialog, each page named by its first line.
TEST_F(PrintTest, PrintsThePagesCopiesAndOrderChosen) {
    QStringList lines;
    for (int i = 0; i < 150; ++i) {
        lines << QString("line %1").arg(i, 3, 10, QChar('0'));
    }
    SetPage(lines.join('\n'));
    // A first print with the default choice finds out where the pages begin, which depends on the
    // paper. The cases below then know a page by its first line.
    const QStringList all = FirstLines(PdfText(PrintToPdf("all.pdf")));
    ASSERT_EQ(all.size(), 3) << "150 lines of 10 points take three A4 or Letter pages";
    const QString p1 = all[0], p2 = all[1], p3 = all[2];

    struct Case {
        const char* name;
        PageChoice choice;
        QStringList pages;
    };
    QPageRanges twoToThree;
    twoToThree.addRange(2, 3);
    QPageRanges oneAndThree;
    oneAndThree.addPage(1);
    oneAndThree.addPage(3);
    QPageRanges pastTheEnd;
    pastTheEnd.addRange(3, 9);
    // A choice lists the ranges, the number of copies, whether they are collated and whether the
    // last page comes first; no ranges means all pages. In the last case pages 2 and 3 turn into
    // 3, 2, and that whole set is printed twice: 3, 2, 3, 2.
    const Case cases[] = {
        {"pages 2 to 3", {twoToThree}, {p2, p3}},
        {"pages 1 and 3", {oneAndThree}, {p1, p3}},
        {"a range past the last page", {pastTheEnd}, {p3}},
        {"two collated copies", {{}, 2, true}, {p1, p2, p3, p1, p2, p3}},
        {"two copies, not collated", {{}, 2, false}, {p1, p1, p2, p2, p3, p3}},
        {"last page first", {{}, 1, true, true}, {p3, p2, p1}},
        {"pages 2 to 3, last first, twice", {twoToThree, 2, true, true}, {p3, p2, p3, p2}},
    };
    int job = 0;
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        dialogs_.printChoice = each.choice;
        // A file of its own for each job: a case that printed nothing cannot pass on the PDF of
        // the case before.
        const QString pdf = PrintToPdf(QString("job%1.pdf").arg(++job));
        EXPECT_EQ(FirstLines(PdfText(pdf)), each.pages);
    }
}

TEST_F(PrintTest, PagesPastTheLastOneStartNoJobAndSaySo) {
    SetPage("one short page");
    QPageRanges pastTheEnd;
    pastTheEnd.addRange(2, 4);
    dialogs_.printChoice = {pastTheEnd};
    EXPECT_FALSE(QFileInfo::exists(PrintToPdf("none.pdf")));
    EXPECT_EQ(dialogs_.Texts(Kind::Information),
              QStringList{"Nothing was printed: the chosen pages lie past the last one."});
}

// A line break typed inside a paragraph ends a row; it does not print a blank row after it.
TEST_F(PrintTest, ALineBreakInsideAParagraphPrintsNoBlankRow) {
    // A line separator stays inside its block, so this text is two blocks, the first with two
    // rows.
    SetPage(QString("first") + QChar::LineSeparator + "second\nthird");
    const QString pdf = PrintToPdf("break.pdf");
    EXPECT_EQ(PrintedLines(PdfText(pdf)), QStringList({"first", "second", "third"}));
    std::map<QString, double> tops = WordTops(pdf);
    // PrintedLines would hide a blank row, but the spacing shows it: one after "second" would
    // about double the gap to "third".
    EXPECT_NEAR(tops["second"] - tops["first"], tops["third"] - tops["second"], 0.5)
        << "the three rows are evenly spaced";
}

// Ligatures would turn "ff" into one glyph that reads back as U+FB00.
TEST_F(PrintTest, TheTextReadsBackAsTyped) {
    // The words bring in ff, ffi, fi, fl and ffl. The text must also fit in one printed row, since
    // one line is expected back.
    const QString text = "<body bgcolor=\"#ffffff\"> office staff fiddle flow waffle";
    SetPage(text);
    EXPECT_EQ(PrintedLines(PdfText(PrintToPdf("typed.pdf"))), QStringList{text});
}

TEST_F(PrintTest, PrintToFileProposesThePagesOwnName) {
    SetPage("<p>unsaved</p>");
    PrintToPdf("first.pdf");
    Button(*form_, "Button1")->click();
    dialogs_.fileAnswers = {Path("mypage")};
    Button(*form_, "SaveB")->click();
    PrintToPdf("second.pdf");
    // The proposals are compared, not the files printed to: answering first.pdf does not change
    // the proposed name, but saving the page under a name does.
    EXPECT_EQ(dialogs_.Texts(Kind::Print),
              QStringList({places_.homeFolder + "page.pdf", Path("mypage.pdf")}));
}

// Only the last extension gives way, so "notes.v2.htm" keeps its "v2"; a name without one gets
// ".pdf" added, and a page without a file goes to the home folder.
TEST(PrintFileTest, IsThePagesNameWithPdfBesideIt) {
    const struct {
        QString page;
        QString proposed;
    } cases[] = {
        {"", "/home/ann/page.pdf"},
        {"/srv/site/index.html", "/srv/site/index.pdf"},
        {"/srv/site/notes.v2.htm", "/srv/site/notes.v2.pdf"},
        {"/srv/site/README", "/srv/site/README.pdf"},
    };
    for (const auto& [page, proposed] : cases) {
        EXPECT_EQ(PrintFileFor(page, "/home/ann/"), proposed) << page.toStdString();
    }
}

// Without a printer of the system's, printing goes to the file the dialog proposes: Cancel must
// leave it unwritten, and write nothing else.
TEST_F(PrintTest, CancelledDialogPrintsNothing) {
    SetPage("text");
    // The proposed file's folder has to exist: without it an unwanted print would fail by itself,
    // and the missing file would prove nothing.
    ASSERT_TRUE(QDir().mkpath(places_.homeFolder));
    // Lists the files in the whole temporary folder, at any depth. QDirIterator promises no order,
    // so the list is sorted before two of them are compared.
    const auto filesNow = [this] {
        QStringList files;
        for (QDirIterator each(dir_.path(), QDir::Files, QDirIterator::Subdirectories);
             each.hasNext();) {
            files << each.next();
        }
        files.sort();
        return files;
    };
    const QStringList before = filesNow();
    dialogs_.printAnswers = {std::nullopt};
    Choose("pPrint");
    EXPECT_EQ(dialogs_.Kinds(), std::vector<Kind>{Kind::Print});
    const QString proposed = dialogs_.shown.at(0).text;
    EXPECT_EQ(proposed, places_.homeFolder + "page.pdf");
    EXPECT_FALSE(QFileInfo::exists(proposed)) << "the proposed file was printed";
    EXPECT_EQ(filesNow(), before);
}

TEST_F(PrintTest, FailedJobIsReportedAndTheNextPrintStartsAfresh) {
    SetPage("Printed at last");
    // The folders on this path are never made, so the file cannot be created.
    const QString unreachable = Path("missing/folder/page.pdf");
    dialogs_.printAnswers = {unreachable};
    Choose("pPrint");
    EXPECT_EQ(dialogs_.Texts(Kind::Error), QStringList{"Cannot create file " + unreachable});

    EXPECT_EQ(PrintedLines(PdfText(PrintToPdf("page.pdf"))), QStringList{"Printed at last"});
    // Still the one error from the first print, so the second added none.
    EXPECT_EQ(dialogs_.Texts(Kind::Error).size(), 1);
}

}  // namespace
}  // namespace scribolt::testing
