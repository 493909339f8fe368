// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "common/ServerSettings.h"

namespace setup {

// What Brennock reads of config.ini to fill its dialog; it checks no database at the start.
inline common::ReaderPolicy readerPolicy()
{
    common::ReaderPolicy policy;
    policy.defaultDataBase = QStringLiteral("CarInsuranceAdjustment");
    policy.readsWebServer = true;
    return policy;
}

} // namespace setup
