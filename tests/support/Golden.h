// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/BuildPlaces.h"
#include "tests/support/RowName.h"

namespace scribolt::testing {

// The folder of the golden cases.
inline const std::string kGolden = std::string(kSourceDir) + "/tests/golden";

// The golden cases: every NAME.txt in the folder is a source whose page is NAME.htm.
inline std::vector<std::string> GoldenNames(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() == ".txt") {
            names.push_back(entry.path().stem().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A golden case's name as a test name.
struct GoldenTestName {
    template <class Info>
    std::string operator()(const Info& row) const {
        std::string name = row.param;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    }
};

}  // namespace scribolt::testing
