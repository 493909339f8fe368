// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QByteArray>
#include <QString>

namespace Tds {

enum PacketType : quint8 {
    SqlBatch = 0x01,
    Rpc = 0x03,
    TabularResult = 0x04,
    Attention = 0x06,
    TransactionManager = 0x0E,
    Login7 = 0x10,
    PreLogin = 0x12,
};

enum DoneStatus : quint16 {
    DoneFinal = 0x0000,
    DoneError = 0x0002,
    DoneAttention = 0x0020,
};

constexpr quint32 Version71 = 0x71000001;
constexpr quint32 Version72 = 0x72090002;
constexpr quint32 Version74 = 0x74000004;

} // namespace Tds

// Builds the payload of a server response token by token.
class TdsWriter
{
public:
    // serverVersion: the highest TDS version of the server kind, which also gives the
    // product version it reports (SQL Server 2000 for 7.1 up to 2019 for 7.4); agreed: the
    // version the tokens are written for.
    explicit TdsWriter(quint32 serverVersion = Tds::Version74, quint32 agreed = Tds::Version74)
        : m_serverVersion(serverVersion), m_agreed(agreed)
    {
    }

    const QByteArray &data() const { return m_data; }

    void preloginResponse(quint8 encryption);
    void envChangeString(quint8 type, const QString &newValue, const QString &oldValue);
    void envChangeCollation();
    void error(quint32 number, quint8 state, quint8 severity, const QString &text);
    void info(quint32 number, quint8 state, const QString &text);
    void loginAck(quint32 tdsVersion);
    void done(quint16 status, quint8 token = 0xFD);

    // Splits a payload into TDS packets no larger than packetSize.
    static QByteArray packetize(quint8 type, const QByteArray &payload, int packetSize,
                                quint16 spid);

private:
    void u8(quint8 v) { m_data.append(char(v)); }
    void u16(quint16 v);
    void u32(quint32 v);
    void utf16(const QString &s);
    void bVarchar(const QString &s);
    void usVarchar(const QString &s);
    void message(quint8 token, quint32 number, quint8 state, quint8 severity, const QString &text);
    // Writes a 16-bit length placeholder and returns where it is, for patchLength().
    int beginLength();
    void patchLength(int at);

    quint32 m_serverVersion;
    quint32 m_agreed;
    QByteArray m_data;
};
