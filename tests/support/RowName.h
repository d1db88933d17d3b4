// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace scribolt::testing {

// Names each row of a case table after its name field, so a failure says which row.
struct RowName {
    template <class Info>
    std::string operator()(const Info& row) const {
        return row.param.name;
    }
};

}  // namespace scribolt::testing
