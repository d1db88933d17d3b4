// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Where this build tree keeps the program, its sources and the tools the tests run. They are
// defined in one source that CMake writes for the tree (tests/CMakeLists.txt), not passed to each
// test as definitions: a definition naming the tree's folder would make the compiler cache miss
// every test object in each new clone. An empty name: not built here (without Qt).

namespace scribolt::testing {

extern const char* const kScriboltBinary;
extern const char* const kSourceDir;
extern const char* const kLupdateBinary;
extern const char* const kPackagingBuildDir;

}  // namespace scribolt::testing
