// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace common {

// An initialisation file with the Windows profile-file rules: names compared
// case-insensitively (first match wins), values read as stored but for one pair of double
// quotes around them, which is taken off (a value that has such a pair is written with one
// more), and
// writes that change only the lines concerned. Nothing is held open between calls.
class IniFile
{
public:
    enum class Encoding { Utf8, Gb18030, Utf16LE, Utf16BE };
    using Values = QList<std::pair<QString, QString>>; // key, value

    // Larger files are refused: config.ini is a few hundred bytes.
    static constexpr qint64 kMaxSize = 16 * 1024 * 1024;

    // newFileMode: the mode a file that the first write creates gets; else 0666 less the umask.
    explicit IniFile(QString path, std::optional<unsigned> newFileMode = std::nullopt);

    const QString &path() const { return m_path; }
    // Whether anything is at the path; a symbolic link counts when its target exists, and
    // when it is part of a loop of links.
    bool exists() const;

    // Reads the file's content once, for readString. A missing file reads as empty; what
    // is not a regular file, is larger than kMaxSize or cannot be read is refused, with
    // the path and the reason in error.
    bool load(QString *error = nullptr);

    // From the content load() read; the default when the key is absent.
    QString readString(const QString &section, const QString &key,
                       const QString &defaultValue) const;
    QStringList readStrings(const QString &section, const Values &keysAndDefaults) const;

    // Sets every key of values in the section in one atomic replace of the file: each key's
    // line is replaced, or added to its section, or the section is added (creating the
    // file). The file's owner, group and mode are kept where the saver may set them, and a
    // symbolic link is followed, its target replaced. A value holding CR, LF or NUL is
    // refused, as is a file that is not regular. On failure the file is unchanged and
    // error holds the path and the reason.
    bool writeStrings(const QString &section, const Values &values, QString *error = nullptr);
    bool writeString(const QString &section, const QString &key, const QString &value,
                     QString *error = nullptr);

    // The bytes that setting values in the section turns content into; the file's encoding
    // is kept unless keeping it would make the result read differently (see README).
    static QByteArray withValues(const QByteArray &content, const QString &section,
                                 const Values &values);
    static QString readString(const QByteArray &content, const QString &section, const QString &key,
                              const QString &defaultValue);
    // Several keys of one section in one pass over the content, each as readString reads it;
    // Values holds each key with its default.
    static QStringList readStrings(const QByteArray &content, const QString &section,
                                   const Values &keysAndDefaults);

    // The encoding the file's bytes are taken to be in: UTF-16 (either order) or UTF-8 by
    // their byte-order mark, else UTF-8 or code page 936; a missing file is code page 936.
    static Encoding detectEncoding(const QByteArray &bytes);
    static QString decode(const QByteArray &bytes, Encoding encoding);
    static QByteArray encode(const QString &text, Encoding encoding);

private:
    QString m_path;
    std::optional<unsigned> m_newFileMode;
    QByteArray m_content;
};

} // namespace common
