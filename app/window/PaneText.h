#pragma once

#include <QString>
#include <string>
#include <string_view>

class QPlainTextEdit;

namespace scribolt {

// A path as the bytes the file system takes.
std::string LocalPath(const QString& path);

// The pane's whole text with "\n" line breaks, exactly as the pane holds it.
QString PaneText(const QPlainTextEdit& pane);

// The pane's whole text as the system's text: Windows-1252 bytes with CR LF line breaks.
std::string PaneSystemText(const QPlainTextEdit& pane);

// Replaces the pane's whole text with system text; leaves its modified mark alone.
void SetPaneText(QPlainTextEdit& pane, std::string_view systemText);

// Loads a text file into the pane and clears its modified mark; throws FileError
// "Cannot open file %s" and leaves the pane as it was when the file cannot be read.
void LoadPaneFile(QPlainTextEdit& pane, const QString& path);

}  // namespace scribolt
