// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QString>
#include <QUrl>

namespace shell {

// Addresses of this scheme stand for a start address that could not be built; the
// browser answers them with its own error page.
inline constexpr char kUnbuildableScheme[] = "vx590-unbuildable";

// "http://" + insuranceIP + ":" + comID + "/VX590/". When the two texts do not make a
// host and a port, the text itself under kUnbuildableScheme; nothing can change the path.
QUrl startAddress(const QString &insuranceIP, const QString &comID);

} // namespace shell
