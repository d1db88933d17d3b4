// SPDX-License-Identifier: GPL-3.0-or-later
// One editor on one file on an X screen, used as a user would, measured from outside the process
// by the same rules whatever the editor: `bench/editors-side-by-side.sh` runs it for Scribolt and
// Kate on two large texts and prints the table.
//
//   EditorSideBySide --make FOLDER              writes the two texts into FOLDER
//   EditorSideBySide LABEL -- COMMAND ARGS...   starts COMMAND, prints one row of figures
//
// Ready: from the launch until the process (all its threads) spends under 5 % of a core for
// 300 ms, with its window on screen; the time given is where that quiet began. Freeze: the
// window is pinged every 20 ms with _NET_WM_PING, which a window's toolkit answers from its
// event loop; the longest wait for an answer is the longest time a user could not get through.
// A key: the CPU time of the process over 60 keys typed (xdotool) at the start, in the middle
// and at the end of the text, each batch with everything it set off in the following 11 s (a
// recovery copy waits a second after a change, or ten after the copy before), divided by the
// keys. Peak: VmHWM, at ready and at the end.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench/ProseCorpus.h"

namespace {

constexpr double kTick = 0.020;       // seconds between pings and CPU samples
constexpr double kQuietSpan = 0.300;  // seconds the process must stay quiet
constexpr double kQuietShare = 0.05;  // of a core, at most, while quiet
constexpr double kReadyLimit = 240;   // seconds to wait for ready
constexpr double kAfterKeys = 11;     // seconds a batch of keys is followed
constexpr int kKeysPerPlace = 60;
constexpr const char* kMiddleMark = "zqmiddlemark";  // a word found once, in the middle

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The processor time of the process, its ended threads included, in seconds.
double CpuSeconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const auto close = line.rfind(')');
    if (close == std::string::npos) {
        return 0;
    }
    std::istringstream fields(line.substr(close + 2));
    std::string field;
    unsigned long long user = 0, system = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) {
            user = std::stoull(field);
        } else if (i == 15) {
            system = std::stoull(field);
        }
    }
    return double(user + system) / double(sysconf(_SC_CLK_TCK));
}

// VmHWM of the process in megabytes.
double PeakMegabytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::atof(line.c_str() + 6) / 1024;
        }
    }
    return 0;
}

// The X connection: finds the editor's window and pings it.
class Screen {
public:
    Screen() : display_(XOpenDisplay(nullptr)) {
        if (display_ == nullptr) {
            std::fprintf(stderr, "no X display\n");
            std::exit(1);
        }
        root_ = DefaultRootWindow(display_);
        protocols_ = XInternAtom(display_, "WM_PROTOCOLS", False);
        ping_ = XInternAtom(display_, "_NET_WM_PING", False);
        clients_ = XInternAtom(display_, "_NET_CLIENT_LIST", False);
        pidAtom_ = XInternAtom(display_, "_NET_WM_PID", False);
        // An answer to a ping goes to the root window, for the clients that select either of
        // these there (Qt sends it with StructureNotify, GTK with SubstructureNotify).
        XSelectInput(display_, root_, StructureNotifyMask | SubstructureNotifyMask);
    }
    ~Screen() { XCloseDisplay(display_); }
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    int Descriptor() const { return ConnectionNumber(display_); }

    // The first window the window manager lists for the process, or 0.
    Window WindowOf(pid_t pid) {
        for (Window window : Longs(root_, clients_, XA_WINDOW)) {
            const auto owner = Longs(window, pidAtom_, XA_CARDINAL);
            if (!owner.empty() && pid_t(owner[0]) == pid) {
                return window;
            }
        }
        return 0;
    }

    void Ping(Window window, unsigned long serial) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = protocols_;
        event.xclient.format = 32;
        event.xclient.data.l[0] = long(ping_);
        event.xclient.data.l[1] = long(serial);
        event.xclient.data.l[2] = long(window);
        XSendEvent(display_, window, False, NoEventMask, &event);
        XFlush(display_);
    }

    // The serials of the pings answered since the last call.
    std::vector<unsigned long> Answers() {
        std::vector<unsigned long> serials;
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            if (event.type == ClientMessage && event.xclient.message_type == protocols_ &&
                Atom(event.xclient.data.l[0]) == ping_) {
                serials.push_back(static_cast<unsigned long>(event.xclient.data.l[1]));
            }
        }
        return serials;
    }

private:
    std::vector<unsigned long> Longs(Window window, Atom property, Atom type) {
        Atom actualType = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::vector<unsigned long> values;
        if (XGetWindowProperty(display_, window, property, 0, 4096, False, type, &actualType,
                               &format, &count, &after, &data) == Success &&
            data != nullptr) {
            if (format == 32) {
                const auto* longs = reinterpret_cast<const unsigned long*>(data);
                values.assign(longs, longs + count);
            }
            XFree(data);
        }
        return values;
    }

    Display* display_;
    Window root_;
    Atom protocols_, ping_, clients_, pidAtom_;
};

// Pings sent and answered: the longest wait for an answer since the last Restart.
class FreezeLog {
public:
    void Sent(unsigned long serial, double when) { waiting_[serial] = when; }
    // Answers come in order: the pings before one answered that are still waiting were lost
    // (sent before the window took pings), and are dropped.
    void Answered(unsigned long serial, double when) {
        const auto sent = waiting_.find(serial);
        if (sent != waiting_.end()) {
            longest_ = std::max(longest_, when - sent->second);
            waiting_.erase(waiting_.begin(), std::next(sent));
        }
    }
    // With the ping still unanswered, if any.
    double Longest(double now) const {
        double longest = longest_;
        for (const auto& [serial, when] : waiting_) {
            longest = std::max(longest, now - when);
        }
        return longest;
    }
    void Restart() { longest_ = 0; }

private:
    std::map<unsigned long, double> waiting_;
    double longest_ = 0;
};

// Starts a program in a process group of its own, its output into the void.
pid_t Launch(const std::vector<std::string>& args) {
    const pid_t child = fork();
    if (child == 0) {
        setsid();
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 1);
        dup2(null, 2);
        std::vector<char*> argv;
        for (const auto& arg : args) {
            argv.push_back(const_cast<char*>(arg.c_str()));
        }
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return child;
}

// The editor under watch: every tick pings its window and samples its CPU time.
class Watch {
public:
    explicit Watch(pid_t pid) : pid_(pid), launched_(Now()) {}

    double SinceLaunch() const { return Now() - launched_; }
    bool HasWindow() const { return window_ != 0; }
    double Cpu() const { return CpuSeconds(pid_); }
    double Peak() const { return PeakMegabytes(pid_); }
    FreezeLog& Freezes() { return freezes_; }

    // Runs ticks until `seconds` have passed.
    void For(double seconds) {
        const double end = Now() + seconds;
        while (Now() < end) {
            Tick();
        }
    }

    // Runs ticks until the process has been quiet for kQuietSpan, at least `least` seconds and
    // at most `most`; the time when the quiet began, or a negative number.
    double UntilQuiet(double least, double most) {
        const double start = Now();
        while (Now() - start < most) {
            Tick();
            if (Now() - start >= least && HasWindow() && Quiet()) {
                return samples_.back().first - kQuietSpan;
            }
        }
        return -1;
    }

    // Runs a helper program (xdotool) to its end, ticking meanwhile.
    void Run(const std::vector<std::string>& args) {
        const pid_t helper = Launch(args);
        int status = 0;
        while (waitpid(helper, &status, WNOHANG) == 0) {
            Tick();
        }
    }

private:
    void Tick() {
        const double now = Now();
        if (now >= nextTick_) {
            nextTick_ = now + kTick;
            if (window_ == 0) {
                window_ = screen_.WindowOf(pid_);
            }
            if (window_ != 0) {
                screen_.Ping(window_, ++serial_);
                freezes_.Sent(serial_, now);
            }
            samples_.emplace_back(now, Cpu());
            while (samples_.size() > 2 && samples_[1].first <= now - kQuietSpan) {
                samples_.pop_front();
            }
        }
        pollfd x{screen_.Descriptor(), POLLIN, 0};
        poll(&x, 1, std::max(1, int((nextTick_ - Now()) * 1000)));
        for (unsigned long serial : screen_.Answers()) {
            freezes_.Answered(serial, Now());
        }
    }

    bool Quiet() const {
        const auto& [first, firstCpu] = samples_.front();
        const auto& [last, lastCpu] = samples_.back();
        return last - first >= kQuietSpan && lastCpu - firstCpu <= kQuietShare * (last - first);
    }

    Screen screen_;
    pid_t pid_;
    double launched_;
    Window window_ = 0;
    unsigned long serial_ = 0x40000000;  // far from the window manager's own pings
    double nextTick_ = 0;
    FreezeLog freezes_;
    std::deque<std::pair<double, double>> samples_;
};

struct Typing {
    double keyMs[3] = {};  // CPU a key at the start, in the middle and at the end
    double longestFreeze = 0;
};

void Xdo(Watch& watch, std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    watch.Run(args);
}

// Puts the caret at the start, in the middle or at the end of the text with the editor's own
// keys (the middle by finding its mark), with the view focused.
void PlaceCaret(Watch& watch, int place) {
    if (place == 0) {
        Xdo(watch, {"key", "ctrl+Home"});
    } else if (place == 1) {
        Xdo(watch, {"key", "ctrl+f"});
        watch.For(1);
        Xdo(watch, {"type", "--delay", "30", kMiddleMark});
        Xdo(watch, {"key", "Return"});
        watch.For(1);
        Xdo(watch, {"key", "Escape"});
        watch.For(0.5);
        Xdo(watch, {"key", "End"});
    } else {
        Xdo(watch, {"key", "ctrl+End"});
    }
}

Typing TypeKeys(Watch& watch, double clickX, double clickY) {
    // The box some editors show once a file is in, then a click into the text's view.
    Xdo(watch, {"key", "Escape"});
    watch.For(0.5);
    Xdo(watch, {"getactivewindow", "mousemove", "--window", "%1", std::to_string(int(clickX)),
                std::to_string(int(clickY)), "click", "1"});
    Typing typing;
    for (int place = 0; place < 3; ++place) {
        PlaceCaret(watch, place);
        watch.UntilQuiet(0.5, 30);
        watch.Freezes().Restart();
        const double before = watch.Cpu();
        Xdo(watch, {"type", "--delay", "25", std::string(kKeysPerPlace, 'x')});
        watch.UntilQuiet(kAfterKeys, kAfterKeys + 30);
        typing.keyMs[place] = (watch.Cpu() - before) * 1000 / kKeysPerPlace;
        typing.longestFreeze = std::max(typing.longestFreeze, watch.Freezes().Longest(Now()));
    }
    return typing;
}

int RunEditor(const std::string& label, const std::vector<std::string>& command, double clickX,
              double clickY) {
    const pid_t editor = Launch(command);
    Watch watch(editor);
    const double quietAt = watch.UntilQuiet(0.3, kReadyLimit);
    const double ready = quietAt < 0 ? -1 : watch.SinceLaunch() - (Now() - quietAt);
    const double loadFreeze = watch.Freezes().Longest(Now());
    const double cpuAtReady = watch.Cpu();
    const double peakAtReady = watch.Peak();
    Typing typing;
    const char* typed = std::getenv("TYPING");
    if (ready >= 0 && (typed == nullptr || std::strcmp(typed, "no") != 0)) {
        typing = TypeKeys(watch, clickX, clickY);
    }
    const double peak = watch.Peak();
    kill(-editor, SIGKILL);
    waitpid(editor, nullptr, 0);
    const double keyMs = (typing.keyMs[0] + typing.keyMs[1] + typing.keyMs[2]) / 3;
    std::printf(
        "%-26s | %7.2f s | %7.2f s | %8.0f ms | %6.1f ms (%5.1f %5.1f %5.1f) | %7.0f ms | "
        "%5.0f MB | %5.0f MB\n",
        label.c_str(), ready, cpuAtReady, loadFreeze * 1000, keyMs, typing.keyMs[0],
        typing.keyMs[1], typing.keyMs[2], typing.longestFreeze * 1000, peakAtReady, peak);
    std::fflush(stdout);
    return ready >= 0 ? 0 : 1;
}

// Lines of prose cut after the word that reaches `width` characters, until `lines` lines or
// `bytes` bytes, with the mark on a line of its own in the middle.
std::string Lines(std::size_t width, std::size_t bytes, std::size_t lines) {
    const std::string prose = scribolt::bench::MakeProseCorpus(bytes + bytes / 4, 7);
    std::string text;
    text.reserve(bytes + 4096);
    std::size_t count = 0, lineStart = 0;
    bool marked = false;
    for (std::size_t at = 0; at < prose.size() && text.size() < bytes && count < lines;) {
        std::size_t end = prose.find_first_of(" \n", at);
        end = end == std::string::npos ? prose.size() : end;
        text.append(prose, at, end - at);
        at = end + 1;
        if (text.size() - lineStart >= width - 8 || (end < prose.size() && prose[end] == '\n')) {
            text += '\n';
            lineStart = text.size();
            ++count;
            if (!marked && (text.size() >= bytes / 2 || count >= lines / 2)) {
                text += std::string(kMiddleMark) + '\n';
                lineStart = text.size();
                marked = true;
            }
        } else {
            text += ' ';
        }
    }
    return text;
}

int MakeTexts(const std::string& folder) {
    const std::pair<const char*, std::string> texts[] = {
        {"/prose-50MB.txt", Lines(80, 50u << 20, ~std::size_t(0))},
        {"/short-lines-2M.txt", Lines(19, 40u << 20, 2'000'000)},
    };
    for (const auto& [name, text] : texts) {
        std::ofstream out(folder + name, std::ios::binary);
        out << text;
        if (!out) {
            std::fprintf(stderr, "cannot write %s%s\n", folder.c_str(), name);
            return 1;
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--make") == 0) {
        return MakeTexts(argv[2]);
    }
    if (argc < 4 || std::strcmp(argv[2], "--") != 0) {
        std::fprintf(stderr,
                     "usage: %s --make FOLDER | %s LABEL -- COMMAND ARGS...\n"
                     "  CLICK_AT=X,Y (pixels from the top left of the active window) is where the "
                     "text's view takes the click that focuses it; TYPING=no measures the load "
                     "alone\n",
                     argv[0], argv[0]);
        return 2;
    }
    double clickX = 500, clickY = 400;
    if (const char* at = std::getenv("CLICK_AT")) {
        std::sscanf(at, "%lf,%lf", &clickX, &clickY);
    }
    return RunEditor(argv[1], std::vector<std::string>(argv + 3, argv + argc), clickX, clickY);
}
