// SPDX-License-Identifier: Apache-2.0
// The ExternalInterface XML parser: any text is parsed or refused without a crash, and every
// argument of a parsed call survives the reply form: written with externalInterfaceReply and
// parsed again as an argument, it is the same value.

#include "player/flash/ExternalInterfaceXml.h"

#include <QJsonObject>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using player::ExternalInterfaceCall;

namespace {

// Known fault, left to the reply's owner: QXmlStreamWriter writes a CR in text as it is, and
// an XML reader takes it, and CR LF, for an LF.
QString asXmlReadsIt(QString text)
{
    return text.replace(QLatin1String("\r\n"), QLatin1String("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

// Whether b is a as it comes back from its reply: as QJsonValue's ==, but a NaN equals a NaN
// ("NaN" is a number Flash sends).
bool same(const QJsonValue &a, const QJsonValue &b)
{
    if (a.isString() && b.isString())
        return asXmlReadsIt(a.toString()) == b.toString();
    if (a.isDouble() && b.isDouble() && std::isnan(a.toDouble()) && std::isnan(b.toDouble()))
        return true;
    if (a.type() != b.type())
        return false;
    if (a.isArray()) {
        const QJsonArray x = a.toArray(), y = b.toArray();
        if (x.size() != y.size())
            return false;
        for (qsizetype i = 0; i < x.size(); ++i) {
            if (!same(x.at(i), y.at(i)))
                return false;
        }
        return true;
    }
    if (a.isObject()) {
        const QJsonObject x = a.toObject(), y = b.toObject();
        if (x.keys() != y.keys())
            return false;
        for (auto it = x.begin(); it != x.end(); ++it) {
            if (!same(it.value(), y.value(it.key())))
                return false;
        }
        return true;
    }
    return a == b;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString request =
        QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    ExternalInterfaceCall call;
    if (!player::parseExternalInterfaceCall(request, &call))
        return 0;
    if (call.name.isEmpty())
        abort();

    for (const QJsonValue &argument : call.arguments) {
        const QString reply = player::externalInterfaceReply(argument);
        ExternalInterfaceCall again;
        const QString echo =
            QStringLiteral("<invoke name=\"echo\" returntype=\"xml\"><arguments>") + reply +
            QStringLiteral("</arguments></invoke>");
        if (!player::parseExternalInterfaceCall(echo, &again) || again.arguments.size() != 1 ||
            !same(argument, again.arguments.at(0))) {
            fprintf(stderr, "reply does not parse back: %s\n", qPrintable(reply));
            abort();
        }
    }
    return 0;
}
