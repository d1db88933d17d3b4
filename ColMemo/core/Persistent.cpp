// SPDX-License-Identifier: GPL-3.0-or-later
#include "ColMemo/core/Persistent.h"

namespace colmemo {

void TPersistent::Assign(const TPersistent& Source) {
    // ClassName is virtual, so the message names the actual classes of both objects, source first.
    throw EConvertError("Cannot assign a " + std::string(Source.ClassName()) + " to a " +
                        std::string(ClassName()));
}

}  // namespace colmemo
