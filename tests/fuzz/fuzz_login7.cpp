// SPDX-License-Identifier: Apache-2.0
// The stand-in's LOGIN7 parser: any message is parsed or refused without reading outside it,
// and what it parses, written again as a client writes it (the password's bytes nibble-swapped
// and XORed with 0xA5), parses to the same login.

#include "Login7Request.h"

#include <QtEndian>

#include <cstdint>
#include <cstdlib>
#include <utility>

namespace {

constexpr int kFixedPart = 94;

QByteArray message(const Login7Request &login)
{
    QByteArray out(kFixedPart, '\0');
    qToLittleEndian<quint32>(login.tdsVersion, out.data() + 4);
    qToLittleEndian<quint32>(login.packetSize, out.data() + 8);
    const std::pair<int, const QString *> fields[] = {
        {36, &login.hostName}, {40, &login.userName},   {44, &login.password},
        {48, &login.appName},  {52, &login.serverName}, {68, &login.database}};
    for (const auto &[pair, text] : fields) {
        qToLittleEndian<quint16>(quint16(out.size()), out.data() + pair);
        qToLittleEndian<quint16>(quint16(text->size()), out.data() + pair + 2);
        for (const QChar c : *text) {
            for (uchar byte : {uchar(c.unicode() & 0xFF), uchar(c.unicode() >> 8)}) {
                if (pair == 44)
                    byte = uchar((byte << 4 | byte >> 4) ^ 0xA5);
                out.append(char(byte));
            }
        }
    }
    qToLittleEndian<quint32>(quint32(out.size()), out.data());
    return out;
}

bool same(const Login7Request &a, const Login7Request &b)
{
    return a.tdsVersion == b.tdsVersion && a.packetSize == b.packetSize &&
           a.hostName == b.hostName && a.userName == b.userName && a.password == b.password &&
           a.appName == b.appName && a.serverName == b.serverName && a.database == b.database;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The fuzzer's own buffer, of exactly the input's size, so that reading past it is caught.
    const QByteArray input =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    Login7Request login;
    QString error;
    if (!Login7Request::parse(input, &login, &error)) {
        if (error.isEmpty())
            abort();
        return 0;
    }
    // Offsets have 16 bits: a login whose fields end beyond them cannot be written again.
    qsizetype total = kFixedPart;
    for (const QString *text : {&login.hostName, &login.userName, &login.password, &login.appName,
                                &login.serverName, &login.database})
        total += 2 * text->size();
    if (total > 0xFFFF)
        return 0;
    Login7Request again;
    if (!Login7Request::parse(message(login), &again) || !same(login, again))
        abort();
    return 0;
}
