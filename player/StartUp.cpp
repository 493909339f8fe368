#include "StartUp.h"

#include "Main.h"

#include "common/DM.h"
#include "common/ServerSettings.h"
#include "gui/StartUp.h"

#include <QApplication>
#include <QLoggingCategory>

namespace player {

int runTheory(QApplication &app)
{
    // QtWebEngine reports its GL set-up at every start; the player's users need not see it.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
    const QString folder = common::applicationFolder();
    return gui::runWithDatabaseCheck(common::Reader::Player, folder, [&](common::TDM_Form &) {
        const QString title = QStringLiteral("Veradane");
        QGuiApplication::setApplicationDisplayName(title);
        TMain_Form form(folder);
        // The main window has no caption bar; its title is the text of the task-bar button.
        form.setWindowTitle(title);
        QApplication::setWindowIcon(form.windowIcon());
        form.showFullScreen();
        form.player()->setFocus();
        return app.exec();
    });
}

} // namespace player
