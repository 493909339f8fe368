// SPDX-License-Identifier: Apache-2.0
#include "LessonCheck.h"
#include "LessonPack.h"

#include "webengine/FlashStartUp.h"
#include "webengine/SceneGraph.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLoggingCategory>

#include <cstdio>

namespace {

QtMessageHandler defaultHandler = nullptr;

// Off the screen the web engine draws in software and warns so once; lessons play all the
// same, and the warning would read as a lesson's.
void quietGraphics(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.trimmed() != QLatin1String("No suitable graphics backend found"))
        defaultHandler(type, context, message);
}

// lessonpack check [--ruffle DIR] FILE...: the one command that plays movies, and so the one
// that starts the web engine.
int check(int argc, char *argv[])
{
    // No window shows and no display is needed, unless the caller names one. Off the
    // screen there is no OpenGL to draw with.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        if (!qEnvironmentVariableIsSet("QT_QUICK_BACKEND"))
            qputenv("QT_QUICK_BACKEND", "software");
    }
    webengine::initializePlayers();
    webengine::chooseSceneGraphBackend();
    QApplication app(argc, argv);
    // The web engine's account of its graphics set-up says nothing about lessons.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
    defaultHandler = qInstallMessageHandler(quietGraphics);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList files = app.arguments().mid(2);
    lessons::CheckOptions options;
    options.ruffleFolder = QStringLiteral(VERADANE_RUFFLE_DIR);
    if (files.size() >= 2 && files.first() == QLatin1String("--ruffle")) {
        options.ruffleFolder = files.at(1) + QLatin1Char('/');
        files = files.mid(2);
    }
    if (files.isEmpty()) {
        err << "usage: lessonpack check [--ruffle DIR] LESSON.bak...\n";
        return 2;
    }
    return lessons::checkLessons(files, options, out, err);
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc > 1 && qstrcmp(argv[1], "check") == 0)
        return check(argc, argv);
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList arguments = app.arguments();
    arguments.removeFirst();
    return lessons::runLessonPack(arguments, out, err);
}
