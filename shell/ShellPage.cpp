#include "ShellPage.h"

#include "SiteGuard.h"
#include "StartAddress.h"
#include "Texts.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QInputDialog>
#include <QMessageBox>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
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
} // namespace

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
    connect(this, &QWebEnginePage::loadStarted, this, [this] {
        m_dialogsBlocked = false;
        m_dialogsInRow = 0;
    });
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
