// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QString>

namespace common {

struct BrowserAnswer
{
    enum class Outcome { Port, HostNotFound, UnknownInstance, NoBrowser, NoAnswer };
    Outcome outcome = Outcome::NoAnswer;
    quint16 port = 0;
};

// Asks the SQL Server Browser on host (UDP 1434) for the TCP port of a named instance, as
// SQL Server clients do, and for the list of all its instances, which a Browser always
// answers: an instance missing from that list is unknown at once. Requests go again each
// second until timeoutMs has passed. True when a port came; else answer says what happened
// instead and error says it in the users' language.
bool lookUpInstancePort(const QString &host, const QString &instance, int timeoutMs,
                        BrowserAnswer *answer, QString *error = nullptr);

} // namespace common
