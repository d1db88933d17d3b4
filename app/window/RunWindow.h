#pragma once

namespace scribolt {

// What the program sets on the application before it makes a window: its name and icon, and
// the toolkit's own translations for the user's language. The application must exist.
void SetUpApplication();

// Creates the application and the main window and runs the event loop until the window closes.
int RunWindow(int argc, char** argv);

}  // namespace scribolt
