#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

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

    // Returns nothing when the message is too short or a field points outside it.
    static std::optional<Login7Request> parse(const QByteArray &message);
};
