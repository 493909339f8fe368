// SPDX-License-Identifier: Apache-2.0
#include "FlashStartUp.h"

#include "ChromiumFlags.h"
#include "Sandbox.h"

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QWebEngineUrlScheme>

namespace webengine {

namespace {

// Chromium keeps only the last of a flag, so ours join the user's list; V8 takes its flags
// apart at commas as well as blanks, and Qt keeps a quoted value whole. Each of ours goes in
// unless the user's list names it, as --no-liftoff-only does.
QByteArray withListFlag(const QByteArray &flags, const QByteArray &flag,
                        const QList<QByteArray> &ours)
{
    static const QString pattern = QStringLiteral("(^|\\s)%1=(\"[^\"]*\"|\\S*)");
    const QRegularExpression listed(
        pattern.arg(QRegularExpression::escape(QString::fromLatin1(flag))));
    const QString text = QString::fromLocal8Bit(flags);
    QRegularExpressionMatch last;
    for (QRegularExpressionMatchIterator it = listed.globalMatch(text); it.hasNext();)
        last = it.next();
    QString value = last.hasMatch() ? last.captured(2) : QString();
    const bool quoted = value.startsWith(QLatin1Char('"'));
    QStringList added;
    for (const QByteArray &item : ours) {
        const QByteArray bare = item.startsWith("--") ? item.mid(2) : item;
        const QString name = QString::fromLatin1(bare).section(QLatin1Char('='), 0, 0);
        if (!value.contains(name))
            added.append(QString::fromLatin1(item));
    }
    if (added.isEmpty())
        return flags;
    if (!last.hasMatch())
        return flags + ' ' + flag + '=' + added.join(QLatin1Char(',')).toLatin1();
    if (quoted)
        value.insert(value.size() - 1, QLatin1Char(' ') + added.join(QLatin1Char(' ')));
    else
        value += (value.isEmpty() ? QString() : QStringLiteral(",")) + added.join(QLatin1Char(','));
    QString merged = text;
    merged.replace(last.capturedStart(2), last.capturedLength(2), value);
    return merged.toLocal8Bit();
}

} // namespace

QByteArray playerChromiumFlags(const QByteArray &userFlags)
{
    // Pages of one site share one renderer process, and with site isolation each site has its
    // own: the menu's, and the two lesson sites that the lesson players alternate between, so
    // that one restarts while the other starts its lesson (player::LessonPlayers). Without
    // isolation Chromium took every page of our scheme into one renderer. The spare renderer that
    // isolation keeps ready for a new site would stay beside the menu, and none of our pages
    // needs it.
    QByteArray flags = withChromiumFlag(userFlags.trimmed(), "--process-per-site");
    flags = withChromiumFlag(flags, "--site-per-process");

    // Ruffle's WebAssembly compiled by Liftoff alone, each function when first called: TurboFan
    // code for the functions that got hot, and its compiler's memory, took a third of the
    // renderer's and grew over lesson switches, while the idle menu costs the same CPU with
    // Liftoff's code. Each function is also validated when first called: validating all of
    // Ruffle's WebAssembly up front held the page's thread at every start, before the movie
    // could begin.
    flags = withListFlag(flags, "--js-flags",
                         {"--wasm-max-mem-pages=" + QByteArray::number(wasmMemoryPages),
                          "--liftoff-only", "--wasm-lazy-compilation", "--wasm-lazy-validation"});
    return withListFlag(flags, "--disable-features", {"SpareRendererForSitePerProcess"});
}

void applyPlayerChromiumFlags()
{
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
            playerChromiumFlags(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS")));
}

void initializePlayers()
{
    registerCourseScheme();
    applyPlayerChromiumFlags();
    applyChromiumSandboxRule();
    // For the web engine's processes, which take this process's environment; this one's
    // malloc has read it already. glibc gives each thread an arena of its own, up to eight per
    // core, and an arena keeps what is freed in it in pieces: each lesson page loaded anew
    // left more in the renderer's arenas, growing over a day's lesson switches. Two arenas
    // keep them small. A user's own setting stays.
    if (!qEnvironmentVariableIsSet("MALLOC_ARENA_MAX"))
        qputenv("MALLOC_ARENA_MAX", "2");
}

void registerCourseScheme()
{
    QWebEngineUrlScheme scheme{QByteArray(courseScheme)};
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setDefaultPort(QWebEngineUrlScheme::PortUnspecified);
    // Not ContentSecurityPolicyIgnored: the bridge page's policy holds for our own files too.
    QWebEngineUrlScheme::Flags flags =
        QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled;
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    flags |= QWebEngineUrlScheme::FetchApiAllowed;
#endif
    scheme.setFlags(flags);
    QWebEngineUrlScheme::registerScheme(scheme);
}

} // namespace webengine
