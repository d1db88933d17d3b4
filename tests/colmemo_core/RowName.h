#pragma once

#include <gtest/gtest.h>

#include <string>

namespace colmemo {

// Names each row of a case table after its name field, so a failure says which row.
struct RowName {
    template <class Row>
    std::string operator()(const testing::TestParamInfo<Row>& row) const {
        return row.param.name;
    }
};

}  // namespace colmemo
