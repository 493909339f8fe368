// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QString>
#include <QUrl>

namespace common {

// "http://" + host + ":" + port + path, built from parts so that a setting can only
// ever be a host and a port. An empty QUrl when the texts are no valid host or no
// port number (digits only, 1 to 65535).
QUrl httpAddress(const QString &host, const QString &port, const QString &path = QString());

} // namespace common
