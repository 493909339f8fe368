// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QDeadlineTimer>
#include <QSqlDatabase>

namespace common {

enum class DriverOpen { Opened, Failed, TimedOut };

// Opens db on a thread of its own and waits no later than deadline: FreeTDS restarts its
// time-out on every byte, so a server that trickles would hold the login for minutes. At
// the deadline the sockets the attempt made to port are shut down, which ends FreeTDS's
// wait at once; the attempt then fails and db is closed. db must not be touched by anyone
// else meanwhile.
DriverOpen openDriverWithin(QSqlDatabase db, quint16 port, const QDeadlineTimer &deadline);

} // namespace common
