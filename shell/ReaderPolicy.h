// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "Texts.h"

#include "common/ServerSettings.h"

namespace shell {

// How the shell reads config.ini and checks its databases at the start: it needs the web
// server's address and the product's name as well.
inline common::ReaderPolicy readerPolicy()
{
    common::ReaderPolicy policy;
    policy.defaultDataBase = QStringLiteral("CarInsuranceAdjustment");
    policy.readsWebServer = true;
    policy.readsProductName = true;
    policy.stopWithoutConnectionString = true;
    policy.databaseFailed = texts::databaseFailed();
    return policy;
}

} // namespace shell
