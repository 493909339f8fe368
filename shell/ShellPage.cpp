// SPDX-License-Identifier: Apache-2.0
#include "ShellPage.h"

#include "SiteGuard.h"
#include "StartAddress.h"
#include "Texts.h"

#include "common/Messages.h"
#include "gui/MessageBox.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWebEngineHistory>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>

namespace shell {

namespace {
// Dialogs that follow one another closer than this make a run; the third of a run offers to
// block the rest, as browsers do for a page that loops on alert().
constexpr qint64 kDialogRunMs = 5000;
constexpr int kDialogsBeforeOffer = 3;

class UnbuildableAddressHandler : public QWebEngineUrlSchemeHandler
{
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    void requestStarted(QWebEngineUrlRequestJob *job) override
    {
        job->fail(QWebEngineUrlRequestJob::UrlInvalid);
    }
};

QString siteOf(const QUrl &origin)
{
    return origin.port() < 0 ? origin.host()
                             : QStringLiteral("%1:%2").arg(origin.host()).arg(origin.port());
}

QCheckBox *blockBox(bool offer)
{
    return offer ? new QCheckBox(texts::blockPageDialogs()) : nullptr;
}

// The browser puts a print that a page asks for while it loads off until it has loaded, and
// a close asked for meanwhile drops that print: a receipt's "print(); close();" in its
// script or onload would close unprinted. Such a close waits until the page has loaded, and
// so has been printed; the window then waits for the printer (ShellWindow).
QWebEngineScript printBeforeCloseScript()
{
    QWebEngineScript script;
    script.setName(QStringLiteral("veradane-print-before-close"));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    script.setSourceCode(QStringLiteral(R"((function () {
    var print = window.print, close = window.close;
    var loaded = false, printAsked = false, closeAsked = false;
    window.addEventListener('load', function () {
        // After the load handlers, and after the print that waited for them.
        setTimeout(function () {
            loaded = true;
            if (closeAsked)
                close.call(window);
        }, 0);
    });
    window.print = function () {
        printAsked = printAsked || !loaded;
        return print.call(window);
    };
    window.close = function () {
        if (loaded || !printAsked)
            return close.call(window);
        closeAsked = true;
    };
})();)"));
    return script;
}
} // namespace

// Only the network side knows a navigation's method: a reload of what a post answered posts
// again.
class MainFrameRequests : public QWebEngineUrlRequestInterceptor
{
public:
    explicit MainFrameRequests(ShellPage *page)
        : QWebEngineUrlRequestInterceptor(page), m_page(page)
    {
    }
    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        if (info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame)
            m_page->m_lastMainFrameMethod = info.requestMethod();
    }

private:
    ShellPage *const m_page;
};

void registerUrlSchemes()
{
    QWebEngineUrlScheme scheme(kUnbuildableScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    scheme.setFlags(QWebEngineUrlScheme::LocalScheme);
    QWebEngineUrlScheme::registerScheme(scheme);
}

ShellPage::ShellPage(QWebEngineProfile *profile, QObject *parent) : QWebEnginePage(profile, parent)
{
    watchSite(this);
    if (!profile->urlSchemeHandler(kUnbuildableScheme))
        profile->installUrlSchemeHandler(kUnbuildableScheme,
                                         new UnbuildableAddressHandler(profile));
    // A video's full-screen button, and the PDF viewer where the build has one; without it
    // a PDF is a download.
    settings()->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, true);
    settings()->setAttribute(QWebEngineSettings::PluginsEnabled, true);
    settings()->setAttribute(QWebEngineSettings::PdfViewerEnabled, true);
    scripts().insert(printBeforeCloseScript());
    connect(this, &QWebEnginePage::loadStarted, this, [this] {
        m_dialogsBlocked = false;
        m_dialogsInRow = 0;
    });
    setUrlRequestInterceptor(new MainFrameRequests(this));
    connect(this, &QWebEnginePage::loadFinished, this, &ShellPage::onLoadFinished);
}

bool ShellPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    if (!isMainFrame)
        return true;
    if (type == NavigationTypeRedirect) {
        // 301, 302 and 303 turn a post into a get: the page after a redirect answered no post.
        m_lastMainFrameMethod = "GET";
        return true;
    }
    if (type == NavigationTypeReload && isPostAnswer() && !std::exchange(m_repostAllowed, false)) {
        // Asked once the browser has its answer: the page stays as it is meanwhile.
        QTimer::singleShot(0, this, [this] {
            if (askRepost())
                triggerAction(Reload);
        });
        return false;
    }
    m_lastNavigation = type;
    Q_UNUSED(url);
    return true;
}

void ShellPage::onLoadFinished()
{
    // A step through the history or a reload keeps the entry's own kind.
    if (m_lastNavigation == NavigationTypeBackForward || m_lastNavigation == NavigationTypeReload)
        return;
    const int index = history()->currentItemIndex();
    if (index < 0)
        return;
    m_postAnswers.resize(index + 1);
    m_postAnswers[index] = lastRequestPosted() ? url() : QUrl();
    m_lastNavigation = NavigationTypeOther;
}

bool ShellPage::isPostAnswer(int offset) const
{
    const int index = history()->currentItemIndex() + offset;
    if (index < 0 || index >= m_postAnswers.size() || index >= history()->count())
        return false;
    const QUrl &answer = m_postAnswers.at(index);
    // Entries the history dropped or replaced since are known by their address.
    return !answer.isEmpty() && history()->itemAt(index).url() == answer;
}

bool ShellPage::askRepost()
{
    QMessageBox box(QMessageBox::Question, common::messages::messageBoxCaption(),
                    texts::repostQuestion(), QMessageBox::NoButton, QWebEngineView::forPage(this));
    box.setTextFormat(Qt::PlainText);
    QPushButton *goOn = box.addButton(texts::repostGoOn(), QMessageBox::AcceptRole);
    box.setDefaultButton(box.addButton(texts::repostCancel(), QMessageBox::RejectRole));
    gui::execMessageBox(box);
    if (box.clickedButton() != goOn)
        return false;
    m_repostAllowed = true;
    return true;
}

QWebEnginePage *ShellPage::createWindow(WebWindowType type)
{
    return m_windowOpener ? m_windowOpener(type) : nullptr;
}

bool ShellPage::countDialog()
{
    if (m_sinceLastDialog.isValid() && m_sinceLastDialog.elapsed() < kDialogRunMs)
        ++m_dialogsInRow;
    else
        m_dialogsInRow = 1;
    return m_dialogsInRow >= kDialogsBeforeOffer;
}

void ShellPage::dialogClosed(bool blockFurther)
{
    m_sinceLastDialog.start();
    m_dialogsBlocked = blockFurther;
}

void ShellPage::javaScriptAlert(const QUrl &securityOrigin, const QString &msg)
{
    if (m_dialogsBlocked)
        return;
    QMessageBox box(QMessageBox::Information, texts::pageDialogTitle(siteOf(securityOrigin)), msg,
                    QMessageBox::Ok, QWebEngineView::forPage(this));
    box.setTextFormat(Qt::PlainText);
    box.setCheckBox(blockBox(countDialog()));
    // A key pressed the moment the box appears is the box's, as with the programs' own boxes.
    const gui::ModalKeys keys(box);
    box.exec();
    dialogClosed(box.checkBox() && box.checkBox()->isChecked());
}

bool ShellPage::javaScriptConfirm(const QUrl &securityOrigin, const QString &msg)
{
    if (m_dialogsBlocked)
        return false;
    QMessageBox box(QMessageBox::Question, texts::pageDialogTitle(siteOf(securityOrigin)), msg,
                    QMessageBox::Ok | QMessageBox::Cancel, QWebEngineView::forPage(this));
    box.setTextFormat(Qt::PlainText);
    box.setCheckBox(blockBox(countDialog()));
    const gui::ModalKeys keys(box);
    const bool ok = box.exec() == QMessageBox::Ok;
    dialogClosed(box.checkBox() && box.checkBox()->isChecked());
    return ok;
}

bool ShellPage::javaScriptPrompt(const QUrl &securityOrigin, const QString &msg,
                                 const QString &defaultValue, QString *result)
{
    if (m_dialogsBlocked)
        return false;
    QInputDialog dialog(QWebEngineView::forPage(this));
    dialog.setWindowTitle(texts::pageDialogTitle(siteOf(securityOrigin)));
    dialog.setLabelText(msg);
    dialog.setTextValue(defaultValue);
    QCheckBox *block = blockBox(countDialog());
    if (block) {
        // The dialog lays itself out when first asked its size: label, field, buttons.
        dialog.sizeHint();
        auto *layout = qobject_cast<QBoxLayout *>(dialog.layout());
        if (layout)
            layout->insertWidget(layout->count() - 1, block);
        else
            delete std::exchange(block, nullptr);
    }
    const bool ok = dialog.exec() == QDialog::Accepted;
    if (ok)
        *result = dialog.textValue();
    dialogClosed(block && block->isChecked());
    return ok;
}

} // namespace shell
