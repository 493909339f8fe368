// SPDX-License-Identifier: Apache-2.0
#include "Login7Request.h"

namespace {

// Returning false lets callers report and leave in one statement; error may be null.
bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// Building the value byte by byte works at unaligned offsets and on any host byte order. The bytes
// 04 00 00 74 give 0x74000004. Nothing is checked here, so the caller must know that offset + 4
// lies within data.
quint32 readU32(const QByteArray &data, int offset)
{
    const auto *p = reinterpret_cast<const uchar *>(data.constData()) + offset;
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

quint16 readU16(const QByteArray &data, int offset)
{
    const auto *p = reinterpret_cast<const uchar *>(data.constData()) + offset;
    return quint16(p[0] | p[1] << 8);
}

// Reads the UTF-16LE string described by the offset/length pair at pairPos.
bool readField(const QByteArray &data, int pairPos, QString &out, bool obfuscated = false)
{
    const int offset = readU16(data, pairPos);
    const int chars = readU16(data, pairPos + 2);
    // The length counts UTF-16 units, not bytes, hence the doubling: offset 94 with 5 characters
    // needs a message of at least 104 bytes. Two 16-bit values cannot overflow int here.
    if (offset + 2 * chars > data.size())
        return false;
    QString text;
    text.reserve(chars);
    for (int i = 0; i < chars; ++i) {
        uchar lo = uchar(data[offset + 2 * i]);
        uchar hi = uchar(data[offset + 2 * i + 1]);
        if (obfuscated) {
            // The client swapped the nibbles and then XORed 0xA5; undo in reverse order.
            lo ^= 0xA5;
            hi ^= 0xA5;
            // Example: 'a' is 0x61 and arrives as 0xB3; the XOR gives 0x16 and the swap gives 0x61
            // again.
            lo = uchar(lo << 4 | lo >> 4);
            hi = uchar(hi << 4 | hi >> 4);
        }
        text.append(QChar(char16_t(lo | hi << 8)));
    }
    out = text;
    return true;
}

} // namespace

bool Login7Request::parse(const QByteArray &message, Login7Request *request, QString *error)
{
    // This minimum also covers the fixed reads below, the last of which is the pair at 68 to 71,
    // so readU16 and readU32 stay inside the message.
    constexpr int FixedPartSize = 94;
    if (message.size() < FixedPartSize)
        return fail(error, QStringLiteral("LOGIN7 shorter than its fixed part"));
    // Fields are collected in a local copy, so a message that fails halfway leaves the caller's
    // request unchanged.
    Login7Request parsed;
    parsed.tdsVersion = readU32(message, 4);
    parsed.packetSize = readU32(message, 8);
    const bool ok =
        readField(message, 36, parsed.hostName) && readField(message, 40, parsed.userName) &&
        readField(message, 44, parsed.password, true) && readField(message, 48, parsed.appName) &&
        readField(message, 52, parsed.serverName) && readField(message, 68, parsed.database);
    if (!ok)
        return fail(error, QStringLiteral("a LOGIN7 field points outside the message"));
    *request = parsed;
    return true;
}
