#pragma once

#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "app/window/LongWork.h"
#include "app/window/Places.h"
#include "convert/TextFormat.h"

class QFrame;
class QLabel;
class QMenu;
class QMimeData;
class QPlainTextEdit;
class QPrinter;
class QPushButton;
class QSplitter;

namespace colmemo {
class TColorMemo;
}

namespace scribolt {

class Dialogs;
class Shell;
class FindReplace;
class WindowPreview;
class RecoveryCopy;
class RecoverySlot;

// The main window: the source pane `input`, the result pane `output` and the button bar `Panel1`.
// Controls carry their design names as object names. Every handler runs inside Guard, so a failed
// file operation shows its message in an error box and the window goes on.
class TForm1 : public QMainWindow {
    Q_OBJECT

public:
    // Runs FormCreate: reads the settings and handles the first of `parameters` (the command-line
    // parameters after the program's name).
    TForm1(Dialogs& dialogs, Shell& shell, Places places, const QStringList& parameters,
           QWidget* parent = nullptr);
    ~TForm1() override;

    // The recovery copy of an unsaved page (RecoveryCopy). Recover puts a copy a window left
    // into the panes, marked modified, and keeps it as this window's copy; KeepPageNow writes
    // the copy at once (the desktop logs out); EndWithoutAsking keeps the page and removes the
    // preview, for a signal that ends the program.
    void Recover(std::shared_ptr<RecoverySlot> slot);
    void KeepPageNow();
    void EndWithoutAsking();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    QPushButton* AddBarButton(const QString& name, const QString& caption, const QString& hint,
                              int minimumWidth);
    void ConnectHandlers();

    // The handlers keep the names of the window's design; the caption each answers is beside it.
    void FormCreate(const QStringList& parameters);  // start-up: settings, first parameter
    void OpenParameter(const QString& path);
    void FormActivate();                    // the "… Open as Web Page." message
    bool FormClose();                       // "Save, then Exit?", settings, clipboard
    bool SaveBeforeExit();                  // Yes at "Save, then Exit?"
    void WMDropFiles(const QString& path);  // a file dropped on the window
    void Label1Click();                     // the maker's address label

    void Button1Click();   // "Make &Web Page": the conversion
    void OpenFClick();     // "Open &File"
    bool SaveBClick();     // "&Save Result"; true when the page was saved
    void bCopyClick();     // "&Copy Result"
    void PreviewClick();   // "Preview" in the web browser
    void PreviewFailed();  // the browser could not show the preview
    void SaveClose();      // the save dialog closed after a save

    // The result pane's context menu, PopupMenu1: most items are rows of the menu's table; these
    // have logic of their own.
    void ConnectMenuHandlers();
    void ShowPopupMenu(const QPoint& viewportPosition);
    void PopupMenu1Popup();  // decides which items the opening menu shows
    void pParaClick();       // "Paragraph <p>"
    void PurlClick();        // "URL Link"
    void pUndoClick();       // "Undo"
    void PCutClick();        // "Cut"
    void PCopyClick();       // "&Copy"
    void PPasteClick();      // "&Paste"
    void pPrintClick();      // "Print"
    void pFindClick();       // "Find"

    // Common keys of a Linux editor for the commands of the buttons and the menu.
    void AddShortcuts();

    // Runs a handler; a failure is shown in the error box. True when it ran to its end.
    bool Guard(const std::function<void()>& handler);

    std::optional<QString> AskSavePath();
    void ShowFileInCaption(const QString& path);
    void FileOpened(const QString& path);
    void PageLoaded(const QString& path, const TextFormat& format);
    void PageMade();
    void EnableResultButtons();
    bool HandleFileDrop(const QMimeData* mime, QEvent* event);
    void SaveSettings();

    // Every text or page comes in through a PaneJob, which works on `bytes` of text or the file
    // at `path`. A large one is long work, run while the window answers: meanwhile the panes
    // are read-only, the buttons disabled and a drop refused; Cancel (or Escape) and closing
    // stop it and leave everything as it was before.
    void Take(PaneJob::Task task, qint64 bytes, LongWork::ApplyOutcome apply);
    void TakeFile(PaneJob::Task task, const QString& path, LongWork::ApplyOutcome apply);

    Dialogs& dialogs_;
    Shell& shell_;
    const Places places_;
    const std::unique_ptr<WindowPreview> preview_;

    QPlainTextEdit* input = nullptr;
    QSplitter* Splitter1 = nullptr;
    colmemo::TColorMemo* output = nullptr;
    QFrame* Panel1 = nullptr;
    QPushButton* OpenF = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* bCopy = nullptr;
    QPushButton* SaveB = nullptr;
    QPushButton* Preview = nullptr;
    QLabel* Label1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    std::unique_ptr<FindReplace> findReplace_;  // owns the dialog Repl1
    std::unique_ptr<RecoveryCopy> recovery_;
    // Made at the first Print, so that starting the window never waits for the print system;
    // then it keeps the printer and settings the user chose for the next Print.
    std::unique_ptr<QPrinter> printer_;

    QString openFolder_;
    QString saveFolder_;
    QString proposedSaveName_;
    // The file the result pane was last loaded from or saved to; empty while it is in none.
    QString pageFile_;
    // How the page in the result pane is written: as it was read, or as Windows-1252 text.
    TextFormat pageFormat_;
    // The first command-line parameter, made absolute; set when the program got one.
    std::optional<QString> parameter_;
    bool shown_ = false;
    LongWork* longWork_ = nullptr;
    bool activationWaits_ = false;  // the activation message comes once the job has ended
};

}  // namespace scribolt
