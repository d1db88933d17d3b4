// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/cli/CommandLine.h"

#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <new>
#include <set>
#include <string_view>
#include <thread>
#include <variant>

#include "app/cli/BatchConvert.h"
#include "app/cli/Conversion.h"
#include "convert/AtomicFile.h"
#include "convert/FileError.h"
#include "convert/TemporaryFiles.h"

namespace scribolt {
namespace {

constexpr int kFailure = 1;
constexpr int kUsageError = 2;

constexpr std::string_view kUsageLine =
    "Usage: scribolt [FILE]\n"
    "       scribolt --convert [INPUT...] [-o OUTPUT | -d FOLDER] [-j N] [--encoding ENCODING]\n"
    "                          [--sync]\n";

constexpr std::string_view kHelp =
    "\n"
    "Turns plain text into a simple web page.\n"
    "\n"
    "Without options, opens the window; FILE may be a text file (.txt, .asc, .ini, .log),\n"
    "which is converted at once, or a page (.htm, .html, .shtml), which is opened for editing.\n"
    "\n"
    "  --convert [INPUT...]  convert without opening a window. One INPUT (standard input when\n"
    "                        it is - or absent) is written to standard output or to OUTPUT.\n"
    "                        Several INPUTs, or -d, write each page under the input's name\n"
    "                        with .htm as its last extension, beside the input or in FOLDER\n"
    "  -o, --output OUTPUT   write the page of the one INPUT to OUTPUT; an existing file is\n"
    "                        replaced only once the whole page is written\n"
    "  -d, --folder FOLDER   write the pages into FOLDER, which is made when missing\n"
    "  -j, --jobs N          convert at most N files at once (default: one per processor)\n"
    "  --encoding ENCODING   read the inputs as auto (UTF-8 when the text is valid UTF-8 or\n"
    "                        starts with a byte-order mark, Windows-1252 otherwise; the\n"
    "                        default), utf-8 (bytes that are not UTF-8 stay Windows-1252\n"
    "                        characters) or windows-1252\n"
    "  --sync                sync each page to the disk before it takes its name, so that it\n"
    "                        survives a power loss; slower, and not done unless asked\n"
    "  -h, --help            show this help and exit\n"
    "  --version             show the version and exit\n"
    "  --                    end of options: the arguments after it are file names\n"
    "\n"
    "Example: scribolt --convert notes/*.txt -d site/\n"
    "\n"
    "Pages are written in Windows-1252 with CR LF line breaks. Exit status: 0 on success, 1\n"
    "when a file cannot be read or written (the other files are still converted), 2 when\n"
    "the arguments are wrong.\n";

// What the arguments ask for, before it is checked that the parts fit together.
struct Options {
    bool convert = false;
    bool help = false;
    bool version = false;
    std::vector<std::string> files;
    std::vector<std::string> toolkitOptions;  // the window toolkit's own, passed on to it
    std::optional<std::string> output;
    std::optional<std::string> folder;
    std::optional<unsigned> jobs;
    ReadEncoding encoding = ReadEncoding::Automatic;
    bool sync = false;
    std::string firstHeadlessOption;  // for saying that it needs --convert
    std::string error;                // the first wrong argument, said for the user
};

// Options of the window toolkit that a desktop user may give, with whether each takes a value.
struct ToolkitOption {
    std::string_view name;
    bool takesValue;
};
constexpr ToolkitOption kToolkitOptions[] = {
    {"-display", true},         {"-geometry", true},
    {"-platform", true},        {"-platformpluginpath", true},
    {"-platformtheme", true},   {"-plugin", true},
    {"-qwindowgeometry", true}, {"-qwindowicon", true},
    {"-qwindowtitle", true},    {"-reverse", false},
    {"-session", true},         {"-style", true},
    {"-stylesheet", true},
};

std::optional<unsigned> ParseJobs(std::string_view text) {
    unsigned jobs = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), jobs);
    if (error != std::errc() || end != text.data() + text.size() || jobs == 0) {
        return std::nullopt;
    }
    return jobs;
}

std::optional<ReadEncoding> ParseEncoding(std::string_view text) {
    if (text == "auto") {
        return ReadEncoding::Automatic;
    }
    if (text == "utf-8") {
        return ReadEncoding::Utf8;
    }
    if (text == "windows-1252") {
        return ReadEncoding::Windows1252;
    }
    return std::nullopt;
}

// An option of the headless conversion that takes a value: "-o FILE", "--output FILE" or
// "--output=FILE". `take` returns the complaint about a wrong value, or nothing.
struct ValueOption {
    std::string_view shortName;
    std::string_view longName;
    std::function<std::optional<std::string>(Options&, std::string_view)> take;
};

const ValueOption kValueOptions[] = {
    {"-o", "--output",
     [](Options& options, std::string_view value) -> std::optional<std::string> {
         options.output = std::string(value);
         return std::nullopt;
     }},
    {"-d", "--folder",
     [](Options& options, std::string_view value) -> std::optional<std::string> {
         options.folder = std::string(value);
         return std::nullopt;
     }},
    {"-j", "--jobs",
     [](Options& options, std::string_view value) -> std::optional<std::string> {
         options.jobs = ParseJobs(value);
         if (!options.jobs) {
             return "-j needs a whole number of at least 1, not '" + std::string(value) + "'";
         }
         return std::nullopt;
     }},
    {"", "--encoding",
     [](Options& options, std::string_view value) -> std::optional<std::string> {
         const std::optional<ReadEncoding> encoding = ParseEncoding(value);
         if (!encoding) {
             return "unknown encoding '" + std::string(value) +
                    "' (use auto, utf-8 or windows-1252)";
         }
         options.encoding = *encoding;
         return std::nullopt;
     }},
};

// Reads one value option at args[i], moving i past its value; false when args[i] is none.
bool TakeValueOption(const std::vector<std::string_view>& args, std::size_t& i, Options& options) {
    const std::string_view arg = args[i];
    for (const ValueOption& option : kValueOptions) {
        std::optional<std::string_view> value;
        if (arg == option.shortName || arg == option.longName) {
            if (i + 1 == args.size()) {
                options.error = "option " + std::string(arg) + " needs a value";
                return true;
            }
            value = args[++i];
        } else if (arg.starts_with(std::string(option.longName) + "=")) {
            value = arg.substr(option.longName.size() + 1);
        } else {
            continue;
        }
        if (options.firstHeadlessOption.empty()) {
            options.firstHeadlessOption = arg;
        }
        if (std::optional<std::string> complaint = option.take(options, *value)) {
            options.error = *complaint;
        }
        return true;
    }
    return false;
}

// Reads a window toolkit option at args[i], keeping it and its value for the window.
bool TakeToolkitOption(const std::vector<std::string_view>& args, std::size_t& i,
                       Options& options) {
    const std::string_view arg = args[i];
    for (const ToolkitOption& option : kToolkitOptions) {
        if (arg == option.name) {
            options.toolkitOptions.emplace_back(arg);
            if (option.takesValue && i + 1 < args.size()) {
                options.toolkitOptions.emplace_back(args[++i]);
            }
            return true;
        }
        if (option.takesValue && arg.starts_with(std::string(option.name) + "=")) {
            options.toolkitOptions.emplace_back(arg);
            return true;
        }
    }
    return false;
}

Options ParseArguments(const std::vector<std::string_view>& args) {
    Options options;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size() && options.error.empty(); ++i) {
        const std::string_view arg = args[i];
        if (optionsEnded || arg == "-" || !arg.starts_with('-')) {
            options.files.emplace_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--convert") {
            options.convert = true;
        } else if (arg == "-h" || arg == "--help") {
            options.help = true;
        } else if (arg == "--version") {
            options.version = true;
        } else if (arg == "--sync") {
            options.sync = true;
            if (options.firstHeadlessOption.empty()) {
                options.firstHeadlessOption = arg;
            }
        } else if (!TakeValueOption(args, i, options) && !TakeToolkitOption(args, i, options)) {
            options.error = "unknown option " + std::string(arg);
        }
    }
    return options;
}

void PrintError(std::string_view message) {
    std::fprintf(stderr, "scribolt: %.*s\n", static_cast<int>(message.size()), message.data());
}

int UsageError(std::string_view message) {
    PrintError(message);
    std::fwrite(kUsageLine.data(), 1, kUsageLine.size(), stderr);
    std::fputs("Try 'scribolt --help' for more information.\n", stderr);
    return kUsageError;
}

// The processors this process may run on, which a container or taskset may limit.
unsigned DefaultJobs() {
    cpu_set_t set;
    if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) {
        return static_cast<unsigned>(CPU_COUNT(&set));
    }
    return std::max(1u, std::thread::hardware_concurrency());
}

// The regular file an input is read from: the named file, or what standard input leads to.
std::optional<FileIdentity> InputFileIdentity(const std::string& input) {
    struct stat info {};
    const int found = input == "-" ? ::fstat(STDIN_FILENO, &info) : ::stat(input.c_str(), &info);
    if (found != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    return FileIdentity{info.st_dev, info.st_ino};
}

// Where a page written into another user's file in a folder the user may not write waits
// meanwhile: the user's state folder, "$XDG_STATE_HOME/scribolt" or "~/.local/state/scribolt".
std::string KeepFolder() {
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && state[0] == '/') {
        return std::string(state) + "/scribolt";
    }
    const char* home = std::getenv("HOME");
    return home && home[0] == '/' ? std::string(home) + "/.local/state/scribolt" : std::string();
}

// A save into the output's own file that was killed, or met a full disk, left the complete page
// beside it (or in the keep folder): the user hears of it at every run that writes there, until
// it is removed.
void NameKeptCopies(const std::vector<Conversion>& conversions) {
    for (const Conversion& conversion : conversions) {
        if (!conversion.output) {
            continue;
        }
        for (const std::string& kept : KeptCopiesOf(*conversion.output, KeepFolder())) {
            PrintError("an interrupted save of " + *conversion.output +
                       " left its complete page in " + kept);
        }
    }
}

int ConvertOne(const Conversion& conversion, ReadEncoding encoding, bool sync) {
    NameKeptCopies({conversion});
    std::set<FileIdentity> input;
    if (const std::optional<FileIdentity> identity = InputFileIdentity(conversion.input)) {
        if (conversion.output && IdentityOf(*conversion.output) == identity) {
            return UsageError(*conversion.output + " would replace the input " +
                              (conversion.input == "-" ? "(standard input)" : conversion.input));
        }
        input.insert(*identity);
    }
    SaveOptions save;
    save.durable = sync;
    save.keepIntact = &input;
    save.keepFolder = KeepFolder();
    try {
        Convert(conversion, encoding, save);
        return 0;
    } catch (const FileError& error) {
        PrintError(error.what());
    } catch (const std::bad_alloc&) {
        PrintError("not enough memory");
    }
    return kFailure;
}

// An interrupt, hangup or termination removes the temporary files of the pages being written,
// then ends the program as the signal would have, so that the shell sees status 128 + signal.
void EndOnSignal(int number) {
    RemoveTemporaryFilesNow();
    std::signal(number, SIG_DFL);
    std::raise(number);
}

// A signal the caller ignores (nohup, a background job) stays ignored.
void RemoveTemporaryFilesOnSignals() {
    for (const int number : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction action {};
        if (::sigaction(number, nullptr, &action) == 0 && action.sa_handler == SIG_IGN) {
            continue;
        }
        action = {};
        action.sa_handler = EndOnSignal;
        sigemptyset(&action.sa_mask);
        ::sigaction(number, &action, nullptr);
    }
}

int RunConvert(const Options& options) {
    if (!options.toolkitOptions.empty()) {
        return UsageError("unknown option " + options.toolkitOptions.front());
    }
    if (options.output && options.folder) {
        return UsageError("-o and -d cannot be used together");
    }
    if (options.output && options.files.size() > 1) {
        return UsageError("-o takes a single input; use -d FOLDER to convert several");
    }
    RemoveTemporaryFilesOnSignals();
    if (options.files.size() <= 1 && !options.folder) {
        const std::string input = options.files.empty() ? "-" : options.files.front();
        return ConvertOne({input, options.output}, options.encoding, options.sync);
    }
    auto plan = PlanBatch(options.files.empty() ? std::vector<std::string>{"-"} : options.files,
                          options.folder);
    if (const std::string* refusal = std::get_if<std::string>(&plan)) {
        return UsageError(*refusal);
    }
    NameKeptCopies(std::get<std::vector<Conversion>>(plan));
    if (options.folder) {
        // A folder that cannot be made shows as each page's "Cannot create file".
        std::error_code ignored;
        std::filesystem::create_directories(*options.folder, ignored);
    }
    return RunBatch(std::get<std::vector<Conversion>>(std::move(plan)),
                    options.jobs.value_or(DefaultJobs()), options.encoding, options.sync, {},
                    KeepFolder())
               ? 0
               : kFailure;
}

// A file name that starts with "-" is given to the window as "./-…", so that the toolkit does
// not take it for one of its options.
std::string WindowFileArgument(const std::string& file) {
    return file.starts_with('-') ? "./" + file : file;
}

}  // namespace

CommandLineOutcome RunCommandLine(int argc, const char* const* argv) {
    const Options options = ParseArguments(std::vector<std::string_view>(argv + 1, argv + argc));
    if (options.help) {
        std::fwrite(kUsageLine.data(), 1, kUsageLine.size(), stdout);
        std::fwrite(kHelp.data(), 1, kHelp.size(), stdout);
        return {0, {}};
    }
    if (options.version) {
        std::printf("scribolt %s\n", SCRIBOLT_VERSION);
        return {0, {}};
    }
    if (!options.error.empty()) {
        return {UsageError(options.error), {}};
    }
    if (options.convert) {
        return {RunConvert(options), {}};
    }
    if (!options.firstHeadlessOption.empty()) {
        return {UsageError("option " + options.firstHeadlessOption + " needs --convert"), {}};
    }
    CommandLineOutcome window{std::nullopt, {argc > 0 ? argv[0] : "scribolt"}};
    window.windowArguments.insert(window.windowArguments.end(), options.toolkitOptions.begin(),
                                  options.toolkitOptions.end());
    for (const std::string& file : options.files) {
        window.windowArguments.push_back(WindowFileArgument(file));
    }
    return window;
}

}  // namespace scribolt
