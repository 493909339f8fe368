// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QHash>
#include <QObject>
#include <QString>

class QWebEnginePage;
class QWebEngineProfile;

namespace shell {

// Each site's zoom, as the student last left it: a page shows a site at the factor it had
// when the student left that site. Kept in a file of the profile, or for the run only.
class SiteZoom : public QObject
{
    Q_OBJECT
public:
    // file empty: for the run only. Lives and dies with profile.
    SiteZoom(const QString &file, QWebEngineProfile *profile);

    // The profile's, or null when it has none.
    static SiteZoom *of(const QWebEngineProfile *profile);

    void watch(QWebEnginePage *page);

    qreal factor(const QString &host) const { return m_factors.value(host, 1.0); }
    void remember(const QString &host, qreal factor);

private:
    QString m_file;
    QHash<QString, qreal> m_factors;
};

} // namespace shell
