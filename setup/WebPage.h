// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QUrl>

namespace setup {

// Opens url in the desktop's browser. Under sudo it runs as the user who ran sudo
// (SUDO_USER), with that user's display and session: Debian's Chromium refuses to run as
// root, and root has no session to open it in. False when nothing could be started.
bool openWebPage(const QUrl &url);

} // namespace setup
