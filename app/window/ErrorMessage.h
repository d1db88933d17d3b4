// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <exception>

namespace scribolt {

// What the user reads of a failure, in the user's language where the failure is one of ours.
QString ErrorMessage(const std::exception& error);

}  // namespace scribolt
