// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QJsonArray>
#include <QJsonValue>
#include <QString>

namespace player {

// A call of a callback that a movie registered with ExternalInterface.addCallback. Inside
// the program a call is only this; its XML form is for the edges, e.g.
// <invoke name="f" returntype="xml"><arguments><string>a</string><number>1</number>
// <true/><false/><null/></arguments></invoke>
struct ExternalInterfaceCall
{
    QString name;
    QJsonArray arguments;
};

// False when the text is not such a request.
bool parseExternalInterfaceCall(const QString &request, ExternalInterfaceCall *call);

// The call in that XML form, each argument written as in a reply.
QString externalInterfaceRequest(const ExternalInterfaceCall &call);

// The reply in the same XML form: <string>..</string>, <number>..</number>, <true/>, <false/>,
// <null/>, <array>/<object> of <property id=".."> items; an undefined value gives <undefined/>.
QString externalInterfaceReply(const QJsonValue &value, bool undefined = false);

} // namespace player
