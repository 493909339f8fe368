#include "StartUp.h"

#include "MessageBox.h"

#include "common/DM.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>
#include <unistd.h>

namespace gui {

void installChineseTranslation(QApplication &app)
{
    auto *translator = new QTranslator(&app);
    if (translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                         QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

void applyChromiumSandboxRule()
{
    if (geteuid() != 0)
        return;
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.contains("--no-sandbox"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", (flags + " --no-sandbox").trimmed());
}

bool checkDatabases(common::TDM_Form &dm)
{
    if (!dm.configNotice().isEmpty())
        showMessage(dm.configNotice());
    QString error;
    if (dm.OpenDatabases(&error))
        return true;
    if (!error.isEmpty())
        showMessage(error);
    return false;
}

int runWithDatabaseCheck(common::Reader reader, const QString &folder,
                         const std::function<int(common::TDM_Form &)> &runApplication)
{
    auto dm = std::make_unique<common::TDM_Form>(reader, folder);
    if (!checkDatabases(*dm))
        return 1;
    return runApplication(*dm);
}

} // namespace gui
