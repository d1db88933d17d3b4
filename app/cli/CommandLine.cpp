#include "app/cli/CommandLine.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "convert/AtomicFile.h"
#include "convert/FileError.h"
#include "convert/TextFile.h"
#include "convert/WebPage.h"

namespace scribolt {
namespace {

constexpr int kFailure = 1;
constexpr int kUsageError = 2;

constexpr std::string_view kUsage =
    "Usage: scribolt [FILE]\n"
    "       scribolt --convert [INPUT|-] [-o OUTPUT]\n"
    "\n"
    "Turns plain text into a simple web page.\n"
    "\n"
    "Without options, opens the window; FILE may be a text file (.txt, .asc, .ini, .log),\n"
    "which is converted at once, or a page (.htm, .html, .shtml), which is opened for editing.\n"
    "\n"
    "  --convert [INPUT]    convert INPUT (standard input when it is - or absent) without\n"
    "                       opening a window and write the page to standard output\n"
    "  -o, --output OUTPUT  write the page to OUTPUT instead; an existing file is replaced\n"
    "                       only once the whole page is written\n"
    "  -h, --help           show this help and exit\n"
    "  --version            show the version and exit\n"
    "\n"
    "Text files may be UTF-8 or Windows-1252; pages are written in Windows-1252 with CR LF\n"
    "line breaks. Exit status: 0 on success, 1 when a file cannot be read or written,\n"
    "2 when the arguments are wrong.\n";

struct ConvertRequest {
    std::string input = "-";
    std::string output;  // empty: standard output
};

void PrintError(std::string_view message) {
    std::fprintf(stderr, "scribolt: %.*s\n", static_cast<int>(message.size()), message.data());
}

int UsageError(std::string_view message) {
    PrintError(message);
    std::fputs("Try 'scribolt --help' for more information.\n", stderr);
    return kUsageError;
}

// Standard output, written in large pieces as the page is produced.
void WriteToStandardOutput(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            throw FileError::UnableToWrite("standard output");
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

// The page is written as the text is read, so a large file is never held whole. The output file
// is made at the first write, after the input has opened.
void Convert(const ConvertRequest& request) {
    std::optional<AtomicFileWriter> file;
    const auto write = [&](std::string_view bytes) {
        if (request.output.empty()) {
            WriteToStandardOutput(bytes);
            return;
        }
        if (!file) {
            file.emplace(request.output);
        }
        file->Write(bytes);
    };
    WebPageWriter page(write);
    const auto feed = [&](std::string_view text) { page.Feed(text); };
    if (request.input == "-") {
        feed(DecodeTextFile(ReadStandardInput()));
    } else {
        ReadTextFile(request.input, feed);
    }
    page.Finish();
    if (file) {
        file->Commit();
    }
}

int RunConvert(const std::vector<std::string_view>& args) {
    ConvertRequest request;
    bool haveInput = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (arg == "-o" || arg == "--output") {
            if (i + 1 == args.size()) {
                return UsageError("option " + std::string(arg) + " needs a file name");
            }
            request.output = args[++i];
        } else if (arg.starts_with("--output=")) {
            request.output = arg.substr(9);
        } else if (arg.size() > 1 && arg[0] == '-') {
            return UsageError("unknown option " + std::string(arg));
        } else if (haveInput) {
            return UsageError("only one input file can be converted at a time");
        } else {
            request.input = arg;
            haveInput = true;
        }
    }
    try {
        Convert(request);
        return 0;
    } catch (const FileError& error) {
        PrintError(error.what());
    } catch (const std::bad_alloc&) {
        PrintError("not enough memory");
    }
    return kFailure;
}

}  // namespace

std::optional<int> RunCommandLine(int argc, const char* const* argv) {
    std::vector<std::string_view> args(argv + 1, argv + argc);
    if (args.empty()) {
        return std::nullopt;
    }
    for (const std::string_view arg : args) {
        if (arg == "--help" || arg == "-h") {
            std::fwrite(kUsage.data(), 1, kUsage.size(), stdout);
            return 0;
        }
        if (arg == "--version") {
            std::printf("scribolt %s\n", SCRIBOLT_VERSION);
            return 0;
        }
    }
    const auto convert = std::find(args.begin(), args.end(), "--convert");
    if (convert == args.end()) {
        return std::nullopt;
    }
    args.erase(convert);
    return RunConvert(args);
}

}  // namespace scribolt
