#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QWebEngineUrlSchemeHandler>

namespace player {

// Serves the player's page its fixed set of files and fails every other request:
// the bridge page and its scripts, Ruffle's runtime files, the one embedded movie, the CJK font and
// the course's seventeen lesson files BAK/NN.bak of the program's folder.
class CourseSchemeHandler : public QWebEngineUrlSchemeHandler
{
    Q_OBJECT
public:
    static const QByteArray scheme;
    static const QString host;

    struct Files
    {
        QString movieResource; // e.g. ":/movies/Menu.swf", served at the root by its file name
        QString ruffleFolder;  // trailing separator kept
        QString fontFile;      // empty when the system has no CJK font
        int fontIndex = 0;     // its face, when the file is a collection
        QString folder;        // the program's folder, trailing separator kept
    };

    struct Target
    {
        QString path; // a Qt resource or a file; empty when the request is refused
        QByteArray mimeType;
    };

    explicit CourseSchemeHandler(const Files &files, QObject *parent = nullptr);

    // course://player/<path>
    static QUrl url(const QString &path);
    QString movieName() const { return m_movieName; }
    QString fontPath() const;

    // What a request for this URL is answered with.
    Target resolve(const QUrl &url) const;

    void requestStarted(QWebEngineUrlRequestJob *job) override;

private:
    Files m_files;
    QString m_movieName;
    QSet<QString> m_ruffleNames;
    QByteArray m_font; // read at its first request
};

} // namespace player
