// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace scribolt {

// The window's commands. Each is one action of the window, made from its row of the window's
// command table (MainWindowControls.cpp); the buttons and the page pane's menu show those actions.
enum class Command {
    OpenFile,
    MakePage,
    CopyResult,
    SaveResult,
    Preview,
    Print,
    Find,
    FindNext,
    Close,
    Help,
    InsertParagraph,
    InsertMakerLink,
    Undo,
    Cut,
    Copy,
    Paste,
};
inline constexpr int kCommandCount = int(Command::Paste) + 1;

}  // namespace scribolt
