// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/cli/WindowLoader.h"

#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace scribolt {
namespace {

// The module beside the program (the build tree) or in its installed place.
std::string FindWindowModule() {
    // The error_code overloads report failure without throwing. If the link cannot be read, the
    // program path is empty and so is its folder.
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    const std::filesystem::path folder = program.parent_path();
    for (const std::filesystem::path& candidate :
         {folder / SCRIBOLT_WINDOW_MODULE,
          folder / SCRIBOLT_INSTALLED_WINDOW_DIR / SCRIBOLT_WINDOW_MODULE}) {
        if (std::filesystem::exists(candidate, error)) {
            // The first match wins, so a module beside the program is used even when an installed
            // one exists.
            return candidate.lexically_normal().string();
        }
    }
    // With neither file present, a path is still returned, so that dlopen fails on it and its
    // message tells the user why.
    return (folder / SCRIBOLT_WINDOW_MODULE).string();
}

}  // namespace

// Taken by value because argv points into these strings, which must stay alive and unmoved until
// the window's run returns.
int LoadAndRunWindow(std::vector<std::string> arguments) {
    const std::string path = FindWindowModule();
    // RTLD_NOW resolves the module's functions here, so a missing one is reported below instead of
    // ending the program later.
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        std::fprintf(stderr, "scribolt: cannot load the window: %s\n", ::dlerror());
        return 1;
    }
    using RunWindow = int (*)(int, char**);
    const auto run = reinterpret_cast<RunWindow>(::dlsym(module, "scribolt_run_window"));
    if (run == nullptr) {
        std::fprintf(stderr, "scribolt: %s holds no window\n", path.c_str());
        return 1;
    }
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    // The closing null is not counted: two arguments give three pointers and a count of 2.
    argv.push_back(nullptr);
    // The module stays loaded to the end: Qt's objects may outlive the call.
    return run(static_cast<int>(arguments.size()), argv.data());
}

}  // namespace scribolt
