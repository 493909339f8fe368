#include "ShellStartUp.h"

#include "Main.h"

#include "common/DM.h"
#include "common/gui/StartUp.h"

#include <QApplication>
#include <QLoggingCategory>

namespace shell {

int runShell(QApplication &app, const QString &folder)
{
    gui::installChineseTranslation(app);
    // QtWebEngine reports its GL set-up at every start; students need not see it.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
    return gui::runWithDatabaseCheck(common::Reader::Shell, folder, [&app](common::TDM_Form &dm) {
        auto *form = new TMain_Form(dm.settings());
        // The window is freed when it closes; being the only window, that ends the program.
        form->setAttribute(Qt::WA_DeleteOnClose);
        form->showMaximized();
        return app.exec();
    });
}

} // namespace shell
