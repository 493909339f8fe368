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

    // On failure returns false and sets providerError to the driver's text.
    static bool run(const QString &connectionName, const common::ConnectionTarget &target,
                    QString *providerError);

    static void release(const QString &connectionName);
};

} // namespace setup
