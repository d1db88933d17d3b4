// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace scribolt {

// What the program sets on the application before it makes a window: its name and icon, and
// the toolkit's own translations for the user's language. The application must exist.
void SetUpApplication();

// Blocks of a megabyte or more are mapped apart from the heap and given back to the system when
// freed. By its own rule the allocator keeps blocks of up to 32 MB in its heap once it has freed
// one that large, and the pieces a text of megabytes passes through on its way into a pane then
// stay resident long after. Call before any thread starts.
void MapLargeBlocksApart();

// Creates the application and the main window and runs the event loop until the window closes.
int RunWindow(int argc, char** argv);

}  // namespace scribolt
