// SPDX-License-Identifier: GPL-3.0-or-later
#include "convert/TemporaryFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <climits>
#include <cstring>
#include <random>
#include <string_view>

namespace scribolt {
namespace {

// Makes names for temporary files beside a target and keeps a fixed table of those in use, so that
// a signal handler can delete them without locking or allocating. A writer registers its name,
// gets a slot number and gives it back when done. The slot's atomic state is what writers and the
// handler share: it decides who may touch the folder and name.
constexpr std::size_t kRandomLetters = 6;

// Named temporary files of writers at work, for RemoveTemporaryFilesNow. A slot is claimed with
// an atomic exchange and read by a signal handler, so it holds no pointer that could dangle.
struct TemporarySlot {
    // A slot goes from kFree to kFilling to kNamed and back; the handler skips kFilling, whose
    // name may be half copied.
    enum State : int { kFree, kFilling, kNamed };
    std::atomic<int> state{kFree};
    int folder = -1;
    std::array<char, NAME_MAX + 1> name{};
};
std::array<TemporarySlot, 1024> temporarySlots;

}  // namespace

std::string NameBeside(int folder, std::string name, const std::string& prefix,
                       const std::string& suffix) {
    const long longest = ::fpathconf(folder, _PC_NAME_MAX);
    const std::size_t limit = longest > 0 ? static_cast<std::size_t>(longest) : NAME_MAX;
    // Prefix and suffix together must not exceed the limit, or this unsigned subtraction wraps.
    const std::size_t room = limit - prefix.size() - suffix.size();
    if (name.size() > room) {
        std::size_t cut = room;
        // Steps back while the first byte cut off continues a character: with room for 2 bytes,
        // "aé" (61 C3 A9) is cut to "a".
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) {
            --cut;
        }
        name.resize(cut);
    }
    return prefix + name + suffix;
}

std::string TemporaryName(int folder, const std::string& name) {
    static constexpr std::string_view kLetters =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // One generator per thread, so concurrent writers need no lock.
    thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, kLetters.size() - 1);
    std::string letters = ".";
    for (std::size_t i = 0; i < kRandomLetters; ++i) {
        letters += kLetters[pick(random)];
    }
    return NameBeside(folder, name, ".", letters);
}

int RegisterTemporary(int folder, const std::string& name) {
    if (name.size() > NAME_MAX) {
        return -1;
    }
    for (std::size_t i = 0; i < temporarySlots.size(); ++i) {
        TemporarySlot& slot = temporarySlots[i];
        int free = TemporarySlot::kFree;
        // The exchange lets one thread win the slot. A failed one overwrites `free`, which is why
        // it is set anew for each slot.
        if (slot.state.compare_exchange_strong(free, TemporarySlot::kFilling)) {
            slot.folder = folder;
            std::memcpy(slot.name.data(), name.c_str(), name.size() + 1);
            // Stored last, so whoever sees kNamed also sees the complete folder and name.
            slot.state.store(TemporarySlot::kNamed);
            return static_cast<int>(i);
        }
    }
    return -1;
}

void UnregisterTemporary(int& slot) {
    if (slot >= 0) {
        temporarySlots[static_cast<std::size_t>(slot)].state.store(TemporarySlot::kFree);
        slot = -1;
    }
}

void RemoveTemporaryFilesNow() noexcept {
    for (TemporarySlot& slot : temporarySlots) {
        if (slot.state.load() == TemporarySlot::kNamed) {
            ::unlinkat(slot.folder, slot.name.data(), 0);
        }
    }
}

}  // namespace scribolt
