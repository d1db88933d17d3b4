#include "app/cli/CommandLine.h"
#include "app/cli/WindowLoader.h"

#include <utility>

int main(int argc, char** argv) {
    // The headless modes run before anything of the window is loaded, so they need no display
    // and start at once.
    scribolt::CommandLineOutcome outcome = scribolt::RunCommandLine(argc, argv);
    if (outcome.exitStatus) {
        return *outcome.exitStatus;
    }
    return scribolt::LoadAndRunWindow(std::move(outcome.windowArguments));
}
