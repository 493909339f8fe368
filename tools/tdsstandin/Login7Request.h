// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QByteArray>
#include <QString>

// The fields of a client's LOGIN7 packet that the stand-in checks or logs.
struct Login7Request
{
    quint32 tdsVersion = 0;
    quint32 packetSize = 0;
    QString hostName;
    QString userName;
    QString password;
    QString appName;
    QString serverName;
    QString database;

    // False with error when the message is too short or a field points outside it.
    static bool parse(const QByteArray &message, Login7Request *request, QString *error = nullptr);
};
