// SPDX-License-Identifier: GPL-3.0-or-later
// The entry point of the window module, looked up by name when the program opens the window.

#include "app/window/RunWindow.h"

extern "C" __attribute__((visibility("default"))) int scribolt_run_window(int argc, char** argv) {
    return scribolt::RunWindow(argc, argv);
}
