// SPDX-License-Identifier: Apache-2.0
#include "Main.h"

#include "PageRecovery.h"
#include "StartAddress.h"

#include <QWebEngineView>

namespace shell {

TMain_Form::TMain_Form(const common::ServerSettings &settings, QWebEngineProfile *profile)
    : ShellWindow(profile, Kind::Main)
{
    FormCreate(settings);
}

void TMain_Form::FormCreate(const common::ServerSettings &settings)
{
    setWindowTitle(settings.ProductName);
    // From the server, not the disk cache: a server that is down shows as down at once, and an
    // updated start page shows without F5.
    PageRecovery::loadFromServer(browser(), startAddress(settings.InsuranceIP, settings.ComID));
}

} // namespace shell
