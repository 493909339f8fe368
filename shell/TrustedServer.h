// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QString>

class QUrl;
class QWebEngineProfile;

namespace shell {

// The lab's own web server, which often has a certificate of the lab's own making. An
// administrator puts the lab's CA certificate, or the certificate the server presents, in
// kTrustedServerFile beside config.ini. It vouches for the host InsuranceIP names and for
// nothing else: every other site's certificate keeps Chromium's checks.
class TrustedServer : public QObject
{
    Q_OBJECT
public:
    static constexpr char kTrustedServerFile[] = "trusted-server.pem";

    // host: InsuranceIP as config.ini gives it. Lives and dies with profile.
    TrustedServer(const QString &host, const QList<QSslCertificate> &certificates,
                  QWebEngineProfile *profile);

    // Reads kTrustedServerFile beside configFile (beside its target when it is a link) and,
    // when it holds certificates, trusts them for host in profile. True when the file is
    // absent or was read; false with error when it exists but cannot be used.
    static bool install(QWebEngineProfile *profile, const QString &configFile, const QString &host,
                        QString *error = nullptr);

    // The profile's, or null when it has none.
    static TrustedServer *of(const QWebEngineProfile *profile);

    // The certificates in file (PEM, one or more). True with none when the file does not
    // exist; false when it exists and holds no certificate that can be read.
    static bool readCertificates(const QString &file, QList<QSslCertificate> *certificates,
                                 QString *error = nullptr);

    // Whether a server at url presenting chain (its own certificate first) is the lab's:
    // its own certificate is one of ours, or the chain leads to one of ours and names host.
    bool trusts(const QUrl &url, const QList<QSslCertificate> &chain) const;

private:
    QString m_host;
    QList<QSslCertificate> m_certificates;
};

} // namespace shell
