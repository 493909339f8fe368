// SPDX-License-Identifier: Apache-2.0
#include "TrustedServer.h"

#include "Texts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QSslConfiguration>
#include <QSslError>
#include <QUrl>
#include <QWebEngineProfile>

#include <algorithm>

namespace shell {

namespace {
// Gives false whether or not a text was stored, so a caller can report and leave in one statement.
// A null error only drops the text.
bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// Address literals are compared as addresses, so "::1" equals "0:0:0:0:0:0:0:1". When just one
// side is an address the other is null, and the two differ. Names are compared without regard to
// case.
bool sameHost(const QString &a, const QString &b)
{
    const QHostAddress addressA(a);
    const QHostAddress addressB(b);
    if (!addressA.isNull() || !addressB.isNull())
        return addressA.isEqual(addressB, QHostAddress::StrictConversion);
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

// Qt checks a chain against the default configuration's CAs only: for this one check they
// are the lab's, so that neither the system's CAs nor Chromium's verdict come into it.
bool chainLeadsTo(const QList<QSslCertificate> &chain, const QList<QSslCertificate> &cas,
                  const QString &host)
{
    const QSslConfiguration saved = QSslConfiguration::defaultConfiguration();
    QSslConfiguration lab = saved;
    lab.setCaCertificates(cas);
    QSslConfiguration::setDefaultConfiguration(lab);
    // Besides the signatures this checks dates and that the certificate names host; a single error
    // refuses the chain.
    const QList<QSslError> errors = QSslCertificate::verify(chain, host);
    // The default configuration is shared by the whole process, so it goes back before anything
    // else is decided.
    QSslConfiguration::setDefaultConfiguration(saved);
    return errors.isEmpty();
}
} // namespace

// Being the profile's direct child is what lets of() find the object. A host of blanks only is
// trimmed to empty, and trusts() then refuses every URL.
TrustedServer::TrustedServer(const QString &host, const QList<QSslCertificate> &certificates,
                             QWebEngineProfile *profile)
    : QObject(profile), m_host(host.trimmed()), m_certificates(certificates)
{
}

bool TrustedServer::install(QWebEngineProfile *profile, const QString &configFile,
                            const QString &host, QString *error)
{
    const QFileInfo config(configFile);
    const QString real = config.canonicalFilePath();
    // canonicalFilePath() is empty when configFile does not exist; the folder is then taken from
    // the path as given.
    const QDir folder = real.isEmpty() ? config.dir() : QFileInfo(real).dir();
    QList<QSslCertificate> certificates;
    if (!readCertificates(folder.filePath(QString::fromLatin1(kTrustedServerFile)), &certificates,
                          error))
        return false;
    // An absent file leaves the list empty, so no object is made and of() returns null for this
    // profile.
    if (!certificates.isEmpty())
        new TrustedServer(host, certificates, profile);
    return true;
}

TrustedServer *TrustedServer::of(const QWebEngineProfile *profile)
{
    return profile->findChild<TrustedServer *>(QString(), Qt::FindDirectChildrenOnly);
}

bool TrustedServer::readCertificates(const QString &file, QList<QSslCertificate> *certificates,
                                     QString *error)
{
    // Cleared first, so that true with an empty list can only mean that the file is absent.
    certificates->clear();
    QFile in(file);
    if (!in.exists())
        return true;
    if (!in.open(QIODevice::ReadOnly)) {
        return fail(error,
                    texts::trustedFileUnreadable(QDir::toNativeSeparators(file), in.errorString()));
    }
    // The lab's certificate is small; anything larger is not one.
    const QByteArray pem = in.read(1 << 20);
    const QList<QSslCertificate> read = QSslCertificate::fromData(pem, QSsl::Pem);
    for (const QSslCertificate &certificate : read) {
        if (!certificate.isNull())
            certificates->append(certificate);
    }
    if (certificates->isEmpty()) {
        return fail(error, texts::trustedFileEmpty(QDir::toNativeSeparators(file)));
    }
    return true;
}

bool TrustedServer::trusts(const QUrl &url, const QList<QSslCertificate> &chain) const
{
    // An empty host must be refused here, or it would match a URL that has no host.
    if (m_host.isEmpty() || chain.isEmpty() || url.scheme() != QLatin1String("https") ||
        !sameHost(url.host(), m_host))
        return false;
    const QByteArray presented = chain.constFirst().digest(QCryptographicHash::Sha256);
    const bool own = std::any_of(m_certificates.cbegin(), m_certificates.cend(),
                                 [&presented](const QSslCertificate &trusted) {
                                     return trusted.digest(QCryptographicHash::Sha256) == presented;
                                 });
    // A server certificate that is itself in the list is accepted by its SHA-256 digest, without
    // chainLeadsTo() and its date and name checks.
    return own || chainLeadsTo(chain, m_certificates, url.host());
}

} // namespace shell
