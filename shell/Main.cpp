#include "Main.h"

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
    browser()->setUrl(startAddress(settings.InsuranceIP, settings.ComID));
}

} // namespace shell
