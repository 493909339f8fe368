#pragma once

#include <QString>
#include <QUrl>

namespace shell {

// "http://" + insuranceIP + ":" + comID + "/VX590/". The result is invalid when the
// two texts do not make a host and a port; nothing else can change the path.
QUrl startAddress(const QString &insuranceIP, const QString &comID);

} // namespace shell
