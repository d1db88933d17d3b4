// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

namespace scribolt {

// Gives the window's panes, buttons, progress bar and address label the names and descriptions
// that screen readers announce, found by their object names.
void NameControlsForAssistiveTools(QWidget& window);

}  // namespace scribolt
