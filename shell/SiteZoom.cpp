// SPDX-License-Identifier: Apache-2.0
#include "SiteZoom.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QSettings>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <cmath>

namespace shell {

namespace {
// Notes the page's zoom for the site it shows whenever the page may be about to leave it:
// a new load, its view hidden (its window closing) or the program ending.
class PageZoom : public QObject
{
public:
    PageZoom(SiteZoom *zoom, QWebEnginePage *page) : QObject(page), m_zoom(zoom), m_page(page)
    {
        // m_host still names the site of the last finished load here, so the factor is filed under
        // the site being left, not the one being loaded.
        connect(page, &QWebEnginePage::loadStarted, this, &PageZoom::note);
        connect(page, &QWebEnginePage::loadFinished, this, &PageZoom::apply);
        connect(qApp, &QCoreApplication::aboutToQuit, this, &PageZoom::note);
    }

    // Only watches: the event goes on to the view in either case.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Hide)
            note();
        return QObject::eventFilter(watched, event);
    }

private:
    void note()
    {
        // The profile, and SiteZoom with it, may go before the page. Before the first finished
        // load there is no host to note.
        if (m_zoom && !m_host.isEmpty())
            m_zoom->remember(m_host, m_page->zoomFactor());
    }

    void apply()
    {
        // Not done in the constructor, as the page may not have a view yet; tried again after each
        // load until one is found.
        if (!m_view) {
            m_view = QWebEngineView::forPage(m_page);
            if (m_view)
                m_view->installEventFilter(this);
        }
        // Set before the return below, so a page without a host empties it and note() saves
        // nothing for that page.
        m_host = m_page->url().host();
        if (!m_zoom || m_host.isEmpty())
            return;
        const qreal factor = m_zoom->factor(m_host);
        if (!qFuzzyCompare(factor, m_page->zoomFactor()))
            m_page->setZoomFactor(factor);
    }

    QPointer<SiteZoom> m_zoom;
    QWebEnginePage *m_page;
    QPointer<QWidget> m_view;
    QString m_host;
};

const QString kGroup = QStringLiteral("Zoom");
} // namespace

// Entries that are not numbers or lie out of range are skipped, and their sites show at 1.0:
// "1.25" is kept, "5.5" is not.
SiteZoom::SiteZoom(const QString &file, QWebEngineProfile *profile) : QObject(profile), m_file(file)
{
    if (m_file.isEmpty())
        return;
    QSettings settings(m_file, QSettings::IniFormat);
    settings.beginGroup(kGroup);
    const QStringList hosts = settings.childKeys();
    for (const QString &host : hosts) {
        bool ok = false;
        const qreal factor = settings.value(host).toDouble(&ok);
        // Qt's own bounds for a page's zoom.
        if (ok && factor >= 0.25 && factor <= 5.0)
            m_factors.insert(host, factor);
    }
}

SiteZoom *SiteZoom::of(const QWebEngineProfile *profile)
{
    // Finds the object by the parent its constructor gave it; there is no other registration.
    return profile->findChild<SiteZoom *>(QString(), Qt::FindDirectChildrenOnly);
}

void SiteZoom::watch(QWebEnginePage *page)
{
    new PageZoom(this, page);
}

void SiteZoom::remember(const QString &host, qreal factor)
{
    // An unchanged factor ends here, which spares rewriting the file at every load and hide.
    if (qFuzzyCompare(factor, this->factor(host)))
        return;
    // 1.0 is what factor() gives for an unknown host, so it is not stored: going from 1.5 back to
    // 1.0 removes the entry.
    if (qFuzzyCompare(factor, 1.0))
        m_factors.remove(host);
    else
        m_factors.insert(host, factor);
    if (m_file.isEmpty())
        return;
    QSettings settings(m_file, QSettings::IniFormat);
    settings.beginGroup(kGroup);
    // Clears the group first; hosts just removed from m_factors would otherwise stay in the file.
    settings.remove(QString());
    for (auto it = m_factors.cbegin(); it != m_factors.cend(); ++it)
        settings.setValue(it.key(), it.value());
}

} // namespace shell
