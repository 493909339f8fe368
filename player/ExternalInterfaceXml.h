#pragma once

#include <QJsonArray>
#include <QJsonValue>
#include <QString>

namespace player {

// The ExternalInterface XML of the call-function operation, e.g.
// <invoke name="f" returntype="xml"><arguments><string>a</string><number>1</number>
// <true/><false/><null/></arguments></invoke>
struct ExternalInterfaceCall
{
    QString name;
    QJsonArray arguments;
};

// False when the text is not such a request.
bool parseExternalInterfaceCall(const QString &request, ExternalInterfaceCall *call);

// The reply in the same XML form: <string>..</string>, <number>..</number>, <true/>, <false/>,
// <null/>, <array>/<object> of <property id=".."> items; an undefined value gives <undefined/>.
QString externalInterfaceReply(const QJsonValue &value, bool undefined = false);

} // namespace player
