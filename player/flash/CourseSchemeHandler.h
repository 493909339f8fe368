// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QWebEngineUrlSchemeHandler>

namespace player {

// Serves the players' pages their fixed set of files and fails every other request: the
// bridge page and its scripts, Ruffle's runtime files, the embedded movies the players were
// made for, the CJK font and the course's seventeen lesson files BAK/NN.bak of the program's
// folder.
// One handler serves every player of a folder, on any of three hosts: the menu's and the two
// that the lesson loaders alternate between.
class CourseSchemeHandler : public QWebEngineUrlSchemeHandler
{
    Q_OBJECT
public:
    static const QByteArray scheme;
    // The menu and other movies; the lesson loader's players, on either of two sites.
    static const QString host;
    static const QString lessonHost;
    static const QString otherLessonHost;
    static bool isServedHost(const QString &urlHost);

    struct Files
    {
        QString movieResource; // e.g. ":/movies/Menu.swf", served at the root by its file name;
                               // more are added with addMovie
        QString ruffleFolder;  // trailing separator kept
        QString fontFile;      // empty when the player has no CJK face
        int fontIndex = 0;     // its face, when the file is a collection
        QString folder;        // the program's folder, trailing separator kept
    };

    struct Target
    {
        QString path; // a Qt resource or a file; empty when the request is refused
        QByteArray mimeType;
    };

    explicit CourseSchemeHandler(const Files &files, QObject *parent = nullptr);

    // course://HOST/<path>
    static QUrl url(const QString &path, const QString &urlHost = host);
    // Serves the embedded movie at the root by its file name, which it returns; the first
    // movie of a name keeps it.
    QString addMovie(const QString &movieResource);
    QString fontPath() const;

    // What a request for this URL is answered with.
    Target resolve(const QUrl &url) const;

    void requestStarted(QWebEngineUrlRequestJob *job) override;

private:
    Files m_files;
    QHash<QString, QString> m_movies; // file name -> resource
    QSet<QString> m_ruffleNames;
};

} // namespace player
