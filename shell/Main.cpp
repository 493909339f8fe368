#include "Main.h"

#include "BrowserMessageFilter.h"
#include "ShellPage.h"
#include "StartAddress.h"

#include <QApplication>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace shell {

TMain_Form::TMain_Form(const common::ServerSettings &settings, QWebEngineProfile *profile,
                       QWidget *parent)
    : QWidget(parent), WebBrowser1(new QWebEngineView(this)),
      ApplicationEvents1(new BrowserMessageFilter(WebBrowser1, this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(WebBrowser1);
    WebBrowser1->setPage(
        new ShellPage(profile ? profile : QWebEngineProfile::defaultProfile(), WebBrowser1));
    resize(1024, 768);
    qApp->installEventFilter(ApplicationEvents1);
    FormCreate(settings);
}

TMain_Form::~TMain_Form()
{
    qApp->removeEventFilter(ApplicationEvents1);
}

// QtWebEngine hands the keys the page did not use to the view's parent, this window: a key
// that edited a text field or that the page's own script took never comes here.
void TMain_Form::keyPressEvent(QKeyEvent *event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    QWebEnginePage::WebAction action = QWebEnginePage::NoWebAction;
    if (event->key() == Qt::Key_Backspace && modifiers == Qt::NoModifier)
        action = QWebEnginePage::Back;
    else if (event->key() == Qt::Key_Left && modifiers == Qt::AltModifier)
        action = QWebEnginePage::Back;
    else if (event->key() == Qt::Key_Right && modifiers == Qt::AltModifier)
        action = QWebEnginePage::Forward;
    else if (event->key() == Qt::Key_F5 && modifiers == Qt::NoModifier)
        action = QWebEnginePage::Reload;
    if (action == QWebEnginePage::NoWebAction) {
        QWidget::keyPressEvent(event);
        return;
    }
    // The page's actions do nothing without history to go to.
    WebBrowser1->triggerPageAction(action);
    event->accept();
}

void TMain_Form::FormCreate(const common::ServerSettings &settings)
{
    setWindowTitle(settings.ProductName);
    WebBrowser1->setUrl(startAddress(settings.InsuranceIP, settings.ComID));
}

} // namespace shell
