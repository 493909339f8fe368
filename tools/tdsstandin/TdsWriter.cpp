// SPDX-License-Identifier: Apache-2.0
#include "TdsWriter.h"

#include <QtEndian>

namespace {
const QString ServerName = QStringLiteral("tds_standin");

struct ProductVersion
{
    quint8 major;
    quint8 minor;
    quint16 build;
};

// What each kind reports: 2000 SP4, 2005 SP4, 2008 R2 RTM, 2019 RTM.
ProductVersion productVersion(quint32 tdsVersion)
{
    if (tdsVersion < Tds::Version72)
        return {8, 0, 2039};
    if (tdsVersion < 0x73000000)
        return {9, 0, 5000};
    if (tdsVersion < Tds::Version74)
        return {10, 50, 1600};
    return {15, 0, 2000};
}
} // namespace

void TdsWriter::u16(quint16 v)
{
    u8(quint8(v));
    u8(quint8(v >> 8));
}

void TdsWriter::u32(quint32 v)
{
    u16(quint16(v));
    u16(quint16(v >> 16));
}

void TdsWriter::utf16(const QString &s)
{
    for (QChar c : s)
        u16(c.unicode());
}

void TdsWriter::bVarchar(const QString &s)
{
    const QString t = s.left(255);
    u8(quint8(t.size()));
    utf16(t);
}

void TdsWriter::usVarchar(const QString &s)
{
    const QString t = s.left(65535);
    u16(quint16(t.size()));
    utf16(t);
}

int TdsWriter::beginLength()
{
    const int at = int(m_data.size());
    u16(0);
    return at;
}

void TdsWriter::patchLength(int at)
{
    const quint16 length = quint16(m_data.size() - at - 2);
    m_data[at] = char(length & 0xff);
    m_data[at + 1] = char(length >> 8);
}

void TdsWriter::preloginResponse(quint8 encryption)
{
    const ProductVersion product = productVersion(m_serverVersion);
    // Option table: token, big-endian offset, big-endian length; data follows the 0xFF.
    struct Option
    {
        quint8 token;
        QByteArray value;
    };
    QByteArray version(6, '\0');
    version[0] = char(product.major);
    version[1] = char(product.minor);
    version[2] = char(product.build >> 8);
    version[3] = char(product.build & 0xff);
    const Option options[] = {
        {0x00, version},
        {0x01, QByteArray(1, char(encryption))},
        {0x02, QByteArray(1, '\0')}, // instance name matched
        {0x03, QByteArray()},        // servers send THREADID empty
        {0x04, QByteArray(1, '\0')}, // MARS off
    };
    const int tableSize = int(std::size(options)) * 5 + 1;
    QByteArray body;
    for (const Option &option : options) {
        const int offset = tableSize + int(body.size());
        u8(option.token);
        u8(quint8(offset >> 8));
        u8(quint8(offset));
        u8(quint8(option.value.size() >> 8));
        u8(quint8(option.value.size()));
        body.append(option.value);
    }
    u8(0xFF);
    m_data.append(body);
}

void TdsWriter::envChangeString(quint8 type, const QString &newValue, const QString &oldValue)
{
    u8(0xE3);
    const int at = beginLength();
    u8(type);
    bVarchar(newValue);
    bVarchar(oldValue);
    patchLength(at);
}

void TdsWriter::envChangeCollation()
{
    u8(0xE3);
    const int at = beginLength();
    u8(0x07);
    // SQL_Latin1_General_CP1_CI_AS (LCID 0x0409, sort id 52): FreeTDS derives the
    // server code page (CP1252) from this.
    const char collation[] = {0x09, 0x04, char(0xD0), 0x00, 0x34};
    u8(sizeof collation);
    m_data.append(collation, sizeof collation);
    u8(0);
    patchLength(at);
}

void TdsWriter::message(quint8 token, quint32 number, quint8 state, quint8 severity,
                        const QString &text)
{
    u8(token);
    const int at = beginLength();
    u32(number);
    u8(state);
    u8(severity);
    usVarchar(text);
    bVarchar(ServerName);
    bVarchar(QString()); // procedure name
    u32(1);              // line number
    patchLength(at);
}

void TdsWriter::error(quint32 number, quint8 state, quint8 severity, const QString &text)
{
    message(0xAA, number, state, severity, text);
}

void TdsWriter::info(quint32 number, quint8 state, const QString &text)
{
    message(0xAB, number, state, 0, text);
}

void TdsWriter::loginAck(quint32 tdsVersion)
{
    u8(0xAD);
    const int at = beginLength();
    u8(0x01); // SQL_TSQL interface
    // The TDS version is the one big-endian field in this token.
    u8(quint8(tdsVersion >> 24));
    u8(quint8(tdsVersion >> 16));
    u8(quint8(tdsVersion >> 8));
    u8(quint8(tdsVersion));
    bVarchar(QStringLiteral("Microsoft SQL Server"));
    const ProductVersion product = productVersion(m_serverVersion);
    u8(product.major);
    u8(product.minor);
    u8(quint8(product.build >> 8));
    u8(quint8(product.build & 0xff));
    patchLength(at);
}

void TdsWriter::done(quint16 status, quint8 token)
{
    u8(token);
    u16(status);
    u16(0); // current command
    u32(0); // row count, 64 bits from 7.2 on
    if (m_agreed >= Tds::Version72)
        u32(0);
}

QByteArray TdsWriter::packetize(quint8 type, const QByteArray &payload, int packetSize,
                                quint16 spid)
{
    const int chunk = packetSize - 8;
    QByteArray out;
    int pos = 0;
    quint8 packetId = 1;
    do {
        const int n = qMin(chunk, int(payload.size()) - pos);
        const bool last = pos + n >= payload.size();
        char header[8];
        header[0] = char(type);
        header[1] = last ? 0x01 : 0x00; // end of message
        qToBigEndian<quint16>(quint16(n + 8), header + 2);
        // Clients take the session id (SPID) from this field, not from a token.
        qToBigEndian<quint16>(spid, header + 4);
        header[6] = char(packetId++);
        header[7] = 0;
        out.append(header, 8);
        out.append(payload.constData() + pos, n);
        pos += n;
    } while (pos < payload.size());
    return out;
}
