#pragma once

#include <QStringList>

namespace bench {

// Headless Chromium on this closed network, with a fresh profile in profileDir; the
// sandbox is turned off only for root, where Chromium cannot start with it.
QStringList chromiumArguments(const QString &profileDir);

} // namespace bench
