// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QString>

namespace common {

// What a server said to a PRELOGIN of ours, before FreeTDS is given the password: whether
// anything listens, which SQL Server it is, whether it offers encryption and, when it does,
// the TLS version a handshake reaches.
struct ServerProbe
{
    // TooLarge: a message past what TDS allows or the check needs, refused unread;
    // CutShort: the connection closed inside a message. Either may come in PRELOGIN or TLS.
    enum class Outcome { Answered, HostNotFound, Refused, NoAnswer, NotTds, TooLarge, CutShort };
    Outcome outcome = Outcome::NoAnswer;
    // The product's major version from PRELOGIN: 8 is SQL Server 2000, 15 is 2019.
    int productMajor = 0;
    bool offersEncryption = false;
    // "TLS 1.2" once a handshake got through; else empty, and tlsError says why when it failed.
    QString tlsVersion;
    QString tlsError;
    // What the system said, for Refused, HostNotFound and NotTds.
    QString socketError;

    // The highest TDS version both FreeTDS and the server speak: "7.1" to "7.4".
    QString tdsVersion() const;
};

// Connects to host:port, sends a PRELOGIN that asks for encryption as FreeTDS does, and runs
// the TLS handshake inside PRELOGIN packets when the server offers encryption. Nothing of the
// login is sent. Everything within timeoutMs, however slowly or much the server sends.
ServerProbe probeServer(const QString &host, quint16 port, int timeoutMs);

} // namespace common
