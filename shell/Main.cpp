#include "Main.h"

#include "BrowserMessageFilter.h"
#include "ShellPage.h"
#include "StartAddress.h"

#include <QApplication>
#include <QVBoxLayout>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace shell {

TMain_Form::TMain_Form(const common::ServerSettings &settings, QWidget *parent)
    : QWidget(parent), WebBrowser1(new QWebEngineView(this)),
      ApplicationEvents1(new BrowserMessageFilter(WebBrowser1, this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(WebBrowser1);
    WebBrowser1->setPage(new ShellPage(QWebEngineProfile::defaultProfile(), WebBrowser1));
    resize(1024, 768);
    qApp->installEventFilter(ApplicationEvents1);
    FormCreate(settings);
}

TMain_Form::~TMain_Form()
{
    qApp->removeEventFilter(ApplicationEvents1);
}

void TMain_Form::FormCreate(const common::ServerSettings &settings)
{
    setWindowTitle(settings.ProductName);
    WebBrowser1->setUrl(startAddress(settings.InsuranceIP, settings.ComID));
}

} // namespace shell
