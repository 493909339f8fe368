#include "ShellPage.h"

#include "SiteGuard.h"
#include "StartAddress.h"

#include <QWebEngineDownloadRequest>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>

namespace shell {

namespace {
class UnbuildableAddressHandler : public QWebEngineUrlSchemeHandler
{
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    void requestStarted(QWebEngineUrlRequestJob *job) override
    {
        job->fail(QWebEngineUrlRequestJob::UrlInvalid);
    }
};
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
    // Handing the new contents to this page (openIn(this)) corrupts it; the address is
    // what the student needs.
    connect(this, &QWebEnginePage::newWindowRequested, this,
            [this](QWebEngineNewWindowRequest &request) { setUrl(request.requestedUrl()); });
    connect(profile, &QWebEngineProfile::downloadRequested, this,
            [](QWebEngineDownloadRequest *download) { download->accept(); });
}

} // namespace shell
