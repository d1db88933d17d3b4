// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <span>

#include "app/window/Command.h"
#include "app/window/LongWork.h"
#include "app/window/PageIdentity.h"
#include "app/window/Places.h"
#include "convert/TextFormat.h"

class QAction;
class QBoxLayout;
class QFrame;
class QKeyEvent;
class QKeySequence;
class QLabel;
class QMenu;
class QMimeData;
class QPrinter;
class QPushButton;
class QSplitter;

namespace colmemo {
class LongLineEdit;
class TColorMemo;
}  // namespace colmemo

namespace scribolt {

class Dialogs;
class Shell;
class FindReplace;
class ReplacedPage;
class WindowPreview;
class RecoveryCopy;
class RecoverySlot;
struct RecoveredUndoPage;

// The main window: the source pane, the page pane (the result) and the button bar. Controls
// carry their design names as object names. Every command is one action, made from its row of
// the command table (MainWindowControls.cpp); the buttons and the page pane's menu show those
// actions. Every handler runs inside Guard, so a failed file operation shows its message in an
// error box and the window goes on.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    // Reads the settings and handles the first of `parameters` (the command-line parameters after
    // the program's name).
    MainWindow(Dialogs& dialogs, Shell& shell, Places places, const QStringList& parameters,
               QWidget* parent = nullptr);
    ~MainWindow() override;

    // The recovery copy of an unsaved page (RecoveryCopy). Recover puts a copy a window left
    // into the panes, marked modified, and keeps it as this window's copy; KeepPageNow writes
    // the copy at once (the desktop logs out); EndWithoutAsking keeps the page and removes the
    // preview, for a signal that ends the program: false when an unsaved page could be kept
    // nowhere. The page kept for one Undo is in the copy, and comes back an Undo away.
    void Recover(std::shared_ptr<RecoverySlot> slot);
    void KeepPageNow();
    bool EndWithoutAsking();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // When a command's action is enabled.
    enum class EnabledWhen {
        Idle,          // whenever no long work runs
        IdleWithPage,  // once the page pane holds a page, and no long work runs
        Always,        // even while long work runs: closing cancels it first
    };
    struct CommandRow {
        Command command;
        const char* name;               // the action's object name, and that of a button showing it
        const char* caption;            // with the "&" of its access letter
        const char* hint;               // the tooltip; the keys are added to it
        QList<QKeySequence> (*keys)();  // none when null
        void (MainWindow::*handler)();
        EnabledWhen enabled;
    };
    static std::span<const CommandRow> CommandRows();

    void BuildControls();
    void BuildPanes(QBoxLayout& column);
    void BuildButtonBar(QBoxLayout& column);
    void BuildMakerLabel(QBoxLayout& bar);
    void MakeActions();
    QAction* MakeAction(const QString& name, const QString& caption, std::function<void()> run);
    QPushButton* AddBarButton(Command command, int minimumWidth);
    void ConnectHandlers();
    QAction* ActionOf(Command command) const { return actions_[std::size_t(command)]; }

    // Start-up, activation, closing.
    void StartUp(const QStringList& parameters);  // settings, first parameter
    void MakeRecoveryCopy();
    void KeepRecoveredUndoPage(const RecoveredUndoPage& page);
    void NameKeptCopies(const QString& pageFile);
    void OpenParameter(const QString& path);
    void AnnounceParameter();  // the "… Open as Web Page." message
    bool MayClose();           // "Save, then Exit?", settings, clipboard
    bool SaveBeforeExit();     // Yes at "Save, then Exit?"
    void OpenDroppedFile(const QString& path);
    void VisitMaker();  // the maker's address label

    // The handlers of the commands.
    void OpenFile();
    void MakePage();
    void CopyResult();
    void SaveResult();
    void PreviewPage();
    void PrintPage();
    void FindInPage();
    void FindNextInPage();
    void CloseWindow();
    void ShowHelpWindow();
    void InsertParagraph();
    void InsertMakerLink();
    void UndoPageEdit();
    void CutFromPage();
    void CopyFromPage();
    void PasteIntoPage();

    // Saves the page to the file the user names; false when none was named. The page is in its
    // file once the work is over and the modified mark cleared (a large page takes a while).
    bool SavePage();
    void SaveEnded();
    void PreviewFailed();  // the browser could not show the preview
    void MarkSaved();      // the save dialog closed after a save

    // The page pane's context menu.
    void ShowPageMenu(const QPoint& viewportPosition);
    void ChoosePageMenuItems();  // decides which items the opening menu shows

    // Runs a handler; a failure is shown in the error box. True when it ran to its end.
    bool Guard(const std::function<void()>& handler);

    std::optional<QString> AskSavePath();
    void ShowCaption(const QString& caption);
    void ShowFileInCaption(const QString& path);
    void FileOpened(const QString& path);
    void PageLoaded(const QString& path, const TextFormat& format);
    void PageMade();
    // An edited page too large to keep for Undo is replaced only after a Yes; true to go on.
    bool MayReplacePage();
    // Puts the page that the last page coming in replaced back into the page pane.
    bool PassesPageHistory(const QKeyEvent& key) const;
    void SwapReplacedPage();
    void ShowPageIdentity(const PageIdentity& page);
    void SwapLargeReplacedPage();
    // True when the source pane holds text typed or pasted that never reached a page.
    bool SourceHoldsTypedText() const;
    void EnableResultCommands();
    bool HandleFileDrop(const QMimeData* mime, QEvent* event);
    void SaveSettings();

    // Every text or page comes in through a PaneJob, on a file, a text or a pane's text. A
    // large one is long work, run while the window answers: meanwhile the panes are read-only,
    // the commands disabled and a drop refused; Cancel (or Escape) and closing stop it and leave
    // everything as it was before. `applied` runs under Guard; `over` as LongWork::Ends says.
    using Applied = std::function<void(PaneJob::Outcome& outcome)>;
    void Take(JobSource source, Applied applied, std::function<void()> over = nullptr);
    // Runs `prepare` in the job on the page pane's text, then `use` in the window; `over` as
    // Take has it.
    void RunOnPageText(std::function<void(QString page)> prepare, std::function<void()> use,
                       std::function<void()> over = nullptr);

    Dialogs& dialogs_;
    Shell& shell_;
    const Places places_;
    const std::unique_ptr<WindowPreview> preview_;

    std::array<QAction*, kCommandCount> actions_{};
    colmemo::LongLineEdit* sourcePane_ = nullptr;
    colmemo::TColorMemo* pagePane_ = nullptr;
    QSplitter* splitter_ = nullptr;
    QFrame* buttonBar_ = nullptr;
    QLabel* makerLabel_ = nullptr;
    QMenu* pageMenu_ = nullptr;
    std::unique_ptr<FindReplace> findReplace_;  // owns the dialog Repl1
    std::unique_ptr<RecoveryCopy> recovery_;
    // Made at the first Print, so that starting the window never waits for the print system;
    // then it keeps the printer and settings the user chose for the next Print.
    std::unique_ptr<QPrinter> printer_;

    QString openFolder_;
    QString saveFolder_;
    // The page pane's file, format, proposed save name and the window's caption.
    PageIdentity page_;
    // The first command-line parameter, made absolute; set when the program got one.
    std::optional<QString> parameter_;
    bool shown_ = false;
    bool saving_ = false;          // a save runs, perhaps as long work
    bool closeAfterSave_ = false;  // closing waits for that save's answer
    LongWork* longWork_ = nullptr;
    ReplacedPage* replacedPage_ = nullptr;  // the page a new one replaced, for Undo
};

}  // namespace scribolt
