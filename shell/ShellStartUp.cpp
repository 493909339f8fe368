// SPDX-License-Identifier: Apache-2.0
#include "ShellStartUp.h"

#include "Main.h"
#include "ReaderPolicy.h"
#include "ShellProfile.h"
#include "TrustedServer.h"

#include "common/DM.h"
#include "gui/SingleInstance.h"
#include "gui/StartUp.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QPointer>

#include <cstdio>

namespace shell {

namespace {
void printError(const QString &text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

} // namespace

int runShell(QApplication &app, const QString &folder)
{
    gui::installChineseTranslation(app);
    installWebEngineTranslation(app);
    // The profile's folder is named after the program however it was started.
    QCoreApplication::setApplicationName(QStringLiteral("VX590"));
    // QtWebEngine reports its GL set-up at every start; students need not see it.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
    gui::SingleInstance instance(QStringLiteral("VX590"));
    QString guardError;
    if (!instance.claim(&guardError))
        return 0;
    if (!guardError.isEmpty())
        printError(guardError);
    return gui::runWithDatabaseCheck(readerPolicy(), folder, [&](common::TDM_Form &dm) {
        ShellProfile profile(ShellProfile::userFolder());
        if (!profile.notice().isEmpty())
            printError(profile.notice());
        QString error;
        if (!TrustedServer::install(profile.profile(), dm.configFile(), dm.settings().InsuranceIP,
                                    &error))
            printError(error);
        QPointer<TMain_Form> form = new TMain_Form(dm.settings(), profile.profile());
        // The window is freed when it closes; being the only window, that ends the program.
        form->setAttribute(Qt::WA_DeleteOnClose);
        form->showMaximized();
        QObject::connect(&instance, &gui::SingleInstance::activationRequested, form, [form] {
            form->setWindowState(form->windowState() & ~Qt::WindowMinimized);
            form->show();
            form->raise();
            form->activateWindow();
        });
        const int status = app.exec();
        // Pages go before the profile they use: windows closed last still wait to be freed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete form;
        return status;
    });
}

} // namespace shell
