#pragma once

#include <QString>

namespace common {

// Asks the SQL Server Browser on host (UDP 1434) for the TCP port of a named instance, as
// SQL Server clients do, resending each second until timeoutMs has passed. Returns the
// port, or 0 and sets error (in the users' language) when no usable answer came.
quint16 lookUpInstancePort(const QString &host, const QString &instance, int timeoutMs,
                           QString *error);

} // namespace common
