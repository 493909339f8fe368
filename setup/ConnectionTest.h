// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "common/Connection.h"

#include <QString>

namespace setup {

// The setup dialog's login test: FreeTDS with a 5-second login time-out and a packet size
// of 4096, closed again at once. Requesting but not forcing encryption is FreeTDS's default.
class ConnectionTest
{
public:
    static common::ConnectionOptions options();

    // True when the login went in, within the 5 s by the clock. Events are handled
    // meanwhile, so a window stays usable. On failure sets error to why: the server and port,
    // the reason and the driver's text. requireEncryption: config.ini's Encrypt=yes.
    static bool run(const QString &connectionName, const common::ConnectionTarget &target,
                    bool requireEncryption = false, QString *error = nullptr);

    static void release(const QString &connectionName);
};

} // namespace setup
