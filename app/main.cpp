#include "app/CommandLine.h"
#include "app/RunWindow.h"

int main(int argc, char** argv) {
    // The headless modes run before any GUI object exists, so they work without a display.
    if (auto status = scribolt::RunCommandLine(argc, argv)) {
        return *status;
    }
    return scribolt::RunWindow(argc, argv);
}
