#include "StartUp.h"

#include "Main.h"

#include "common/DM.h"
#include "common/ServerSettings.h"
#include "common/StartUp.h"

#include <QApplication>

namespace player {

int runTheory(QApplication &app)
{
    const QString folder = common::applicationFolder();
    return common::runWithDatabaseCheck(common::Reader::Player, folder, [&](common::TDM_Form &) {
        // The text of the task-bar button; the main window itself has no caption to show.
        QGuiApplication::setApplicationDisplayName(QStringLiteral("Veradane"));
        TMain_Form form(folder);
        QApplication::setWindowIcon(form.windowIcon());
        form.showFullScreen();
        form.fls->setFocus();
        return app.exec();
    });
}

} // namespace player
