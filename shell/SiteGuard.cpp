// SPDX-License-Identifier: Apache-2.0
#include "SiteGuard.h"

#include "AuthenticationDialog.h"
#include "SiteZoom.h"
#include "Texts.h"
#include "TrustedServer.h"

#include "gui/MessageBox.h"

#include <QAuthenticator>
#include <QHash>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QWebEngineCertificateError>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace shell {

namespace {
// Chromium asks again after each refused answer; a student who keeps failing gets the
// server's own page after this many tries within one page load.
constexpr int kMaxAsks = 3;

// Host and port as one text, the port always written out: an https address on host lab without a
// port gives "lab:443", and other schemes fall back to 80.
QString siteOf(const QUrl &url)
{
    const int port = url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
    return url.host() + QLatin1Char(':') + QString::number(port);
}

// Several of Qt's types share one text; a type not listed here gets the general one.
QString certificateReason(QWebEngineCertificateError::Type type)
{
    switch (type) {
    case QWebEngineCertificateError::CertificateAuthorityInvalid:
        return texts::certificateNotTrusted();
    case QWebEngineCertificateError::CertificateCommonNameInvalid:
    case QWebEngineCertificateError::CertificateNonUniqueName:
        return texts::certificateWrongName();
    case QWebEngineCertificateError::CertificateDateInvalid:
    case QWebEngineCertificateError::CertificateValidityTooLong:
        return texts::certificateExpired();
    case QWebEngineCertificateError::CertificateRevoked:
        return texts::certificateRevoked();
    case QWebEngineCertificateError::CertificateWeakSignatureAlgorithm:
    case QWebEngineCertificateError::CertificateWeakKey:
    case QWebEngineCertificateError::SslObsoleteVersion:
        return texts::certificateWeak();
    default:
        return texts::certificateInvalid();
    }
}

// Answers the login and certificate signals of one page. It is the page's child, so it lives
// exactly as long as the page its slots use.
class SiteGuard : public QObject
{
public:
    explicit SiteGuard(QWebEnginePage *page) : QObject(page), m_page(page)
    {
        // A new load forgets the counts, so reloading gives the student the full number of tries
        // again.
        connect(page, &QWebEnginePage::loadStarted, this, [this] { m_asks.clear(); });
        connect(page, &QWebEnginePage::authenticationRequired, this,
                [this](const QUrl &url, QAuthenticator *authenticator) {
                    ask(texts::authenticationSite(siteOf(url)), siteOf(url), authenticator);
                });
        connect(page, &QWebEnginePage::proxyAuthenticationRequired, this,
                [this](const QUrl &, QAuthenticator *authenticator, const QString &proxy) {
                    // The prefix keeps a proxy's tries apart from those of a site with the same
                    // name.
                    ask(texts::authenticationProxy(proxy), QStringLiteral("proxy ") + proxy,
                        authenticator);
                });
        connect(page, &QWebEnginePage::certificateError, this, &SiteGuard::onCertificateError);
    }

private:
    // Looked up at each use, because the page may be put into a view only after this object is
    // made. Null without a view; the dialogs then have no parent.
    QWidget *window() const { return QWebEngineView::forPage(m_page); }

    // Runs the dialog inside the signal: the authenticator has to be filled in, or made null,
    // before the slot returns.
    void ask(const QString &who, const QString &site, QAuthenticator *authenticator)
    {
        // A missing key starts at 0. The realm is part of the key, so two protected areas of one
        // site are counted separately.
        int &asked = m_asks[site + QLatin1Char(' ') + authenticator->realm()];
        // With kMaxAsks at 3, counts 0, 1 and 2 open the dialog, the last two marked as a retry; a
        // fourth request within the load is cancelled without asking.
        if (asked < kMaxAsks) {
            AuthenticationDialog dialog(who, authenticator->realm(), asked > 0, window());
            // Counted before exec(), whose event loop may deliver loadStarted: that clears m_asks
            // and leaves this reference dangling.
            ++asked;
            if (dialog.exec() == QDialog::Accepted) {
                authenticator->setUser(dialog.user());
                authenticator->setPassword(dialog.password());
                return;
            }
        }
        // A null authenticator cancels: the page shows what the server sent with its 401.
        *authenticator = QAuthenticator();
    }

    void onCertificateError(QWebEngineCertificateError error)
    {
        // A profile may have no TrustedServer. A certificate it trusts is accepted without a
        // question, but only where Chromium lets the error be overridden.
        const TrustedServer *trusted = TrustedServer::of(m_page->profile());
        if (error.isOverridable() && trusted &&
            trusted->trusts(error.url(), error.certificateChain())) {
            error.acceptCertificate();
            return;
        }
        // Asked once the signal has returned, so that Chromium is not held inside it.
        error.defer();
        // The lambda keeps its own copy of the error, mutable because warn() takes it by non-const
        // reference. With this as context, the call is dropped if the page goes first.
        QTimer::singleShot(0, this, [this, error]() mutable { warn(error); });
    }

    void warn(QWebEngineCertificateError &error)
    {
        QString text = texts::certificateProblem(siteOf(error.url())) + QLatin1Char('\n') +
                       certificateReason(error.type()) + QStringLiteral("\n\n");
        QMessageBox box(QMessageBox::Warning, texts::certificateTitle(), QString(),
                        QMessageBox::NoButton, window());
        // Stays null when the error cannot be overridden, so the check at the end can then only
        // reject.
        QPushButton *goOn = nullptr;
        if (error.isOverridable()) {
            text += texts::certificateGoOnQuestion();
            goOn = box.addButton(texts::goOn(), QMessageBox::AcceptRole);
            // Enter falls on going back; continuing takes a deliberate choice.
            box.setDefaultButton(box.addButton(texts::goBack(), QMessageBox::RejectRole));
        } else {
            text += texts::certificateCannotGoOn();
            box.addButton(QMessageBox::Ok);
        }
        // Otherwise Qt guesses the format and could draw text that looks like markup as rich text.
        box.setTextFormat(Qt::PlainText);
        box.setText(text);
        gui::execMessageBox(box);
        // Chromium keeps an accepted certificate in the profile's memory only: for this run.
        if (goOn && box.clickedButton() == goOn)
            error.acceptCertificate();
        else
            error.rejectCertificate();
    }

    QWebEnginePage *m_page;
    // Dialogs shown since the load started, by site or proxy and realm.
    QHash<QString, int> m_asks;
};
} // namespace

void watchSite(QWebEnginePage *page)
{
    // Owned by the page through its parent, so no pointer is kept.
    new SiteGuard(page);
    if (SiteZoom *zoom = SiteZoom::of(page->profile()))
        zoom->watch(page);
}

} // namespace shell
