// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The memory the process holds from glibc's heap, for tests of what an action allocates (a count
// of bytes, not a time, so a busy machine does not move it). Zero under a sanitizer, whose own
// allocator the heap's figures do not see: such a test skips itself there.

#include <malloc.h>

#include <cstddef>

namespace scribolt::testing {

inline std::size_t HeapInUse() {
    return mallinfo2().uordblks;
}

}  // namespace scribolt::testing
