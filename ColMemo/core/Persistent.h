// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace colmemo {

// The one error of a failed assignment between objects of unrelated classes.
class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An object whose settings can be copied into another one. Classes that accept a source
// override Assign; anything they do not accept falls back to this one, which refuses.
class TPersistent {
public:
    virtual ~TPersistent() = default;

    virtual std::string_view ClassName() const = 0;

    // Throws EConvertError naming both classes.
    virtual void Assign(const TPersistent& Source);
};

}  // namespace colmemo
