#pragma once

namespace scribolt {

// Creates the application and the main window and runs the event loop until the window closes.
int RunWindow(int argc, char** argv);

}  // namespace scribolt
