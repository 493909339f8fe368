// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "Texts.h"

#include "common/ServerSettings.h"

namespace player {

// How the player reads config.ini and checks its databases at the start.
inline common::ReaderPolicy readerPolicy()
{
    common::ReaderPolicy policy;
    policy.defaultDataBase = QStringLiteral("TovrelDemo");
    policy.closeBeforeMaster = true;
    policy.databaseFailed = texts::databaseFailed();
    return policy;
}

} // namespace player
