// SPDX-License-Identifier: Apache-2.0
#include "StartUp.h"

#include "MessageBox.h"

#include "common/DM.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QThreadPool>
#include <QTranslator>

#include <cstdio>
#include <memory>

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

namespace {

void printLine(const QString &text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

// Also on standard error, so that the desktop's log says why a program did not start.
void report(const QString &text)
{
    printLine(text);
    showMessage(text);
}

} // namespace

bool checkDatabases(common::TDM_Form &dm)
{
    // The first text a window draws loads the font database, which takes a while: it loads
    // meanwhile. The pool is ours so that its end waits for the load: a load still running
    // when a quick refusal ends the program would read a font database being torn down.
    QThreadPool fontLoad;
    fontLoad.start([] { QFontDatabase::families(); });
    if (!dm.configNotice().isEmpty())
        report(dm.configNotice());
    QString error, detail;
    if (dm.OpenDatabases(&error, &detail))
        return true;
    if (dm.failedSilently())
        return false;
    // The box keeps its own text; the log also says why, before the box waits for the user.
    printLine(error);
    if (!detail.isEmpty())
        printLine(detail);
    showMessage(error);
    return false;
}

int runWithDatabaseCheck(const common::ReaderPolicy &policy, const QString &folder,
                         const std::function<int(common::TDM_Form &)> &runApplication)
{
    auto dm = std::make_unique<common::TDM_Form>(policy, folder);
    if (!checkDatabases(*dm))
        return 1;
    return runApplication(*dm);
}

} // namespace gui
