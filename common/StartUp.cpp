#include "StartUp.h"

#include "DM.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>
#include <unistd.h>

namespace common {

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

int runWithDatabaseCheck(Reader reader, const QString &folder,
                         const std::function<int(TDM_Form &)> &runApplication)
{
    auto dm = std::make_unique<TDM_Form>(reader, folder);
    if (!dm->OpenDatabases())
        return 1;
    return runApplication(*dm);
}

} // namespace common
