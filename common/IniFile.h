#pragma once

#include <QByteArray>
#include <QString>

namespace common {

// An initialisation file with the Windows profile-file rules: names compared
// case-insensitively (first match wins), values read exactly as stored, and
// writes that change only the one line concerned. Every call opens, reads or
// replaces and closes the file, so nothing is held between calls.
class IniFile
{
public:
    enum class Encoding { Utf8, Gb18030 };

    explicit IniFile(QString path);

    const QString &path() const { return m_path; }
    bool exists() const;

    QString readString(const QString &section, const QString &key,
                       const QString &defaultValue) const;

    // Replaces the key's line, or adds the key to its section, or adds the
    // section (creating the file). On failure returns false and, when error
    // is given, sets it to the system's reason.
    bool writeString(const QString &section, const QString &key, const QString &value,
                     QString *error = nullptr);

    // The encoding the file's bytes are taken to be in; a missing file is code page 936.
    static Encoding detectEncoding(const QByteArray &bytes);
    static QString decode(const QByteArray &bytes, Encoding encoding);
    static QByteArray encode(const QString &text, Encoding encoding);

private:
    QString m_path;
};

} // namespace common
