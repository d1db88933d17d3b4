#include "app/cli/CommandLine.h"
#include "app/cli/WindowLoader.h"

int main(int argc, char** argv) {
    // The headless modes run before anything of the window is loaded, so they need no display
    // and start at once.
    if (auto status = scribolt::RunCommandLine(argc, argv)) {
        return *status;
    }
    return scribolt::LoadAndRunWindow(argc, argv);
}
