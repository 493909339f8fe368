// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "ShellWindow.h"

#include "common/ServerSettings.h"

class QWebEngineProfile;

namespace shell {

// The shell's main window: a browser on the insurance web server's application. Windows its
// pages open are pop-ups of this one, and close with it.
class TMain_Form : public ShellWindow
{
    Q_OBJECT
public:
    // profile null: Qt's default profile, in memory.
    explicit TMain_Form(const common::ServerSettings &settings,
                        QWebEngineProfile *profile = nullptr);

private:
    void FormCreate(const common::ServerSettings &settings);
};

} // namespace shell
