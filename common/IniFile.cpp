#include "IniFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <optional>
#include <vector>

namespace common {

namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF");

struct Line
{
    qsizetype begin = 0;   // offset of the line's first byte
    qsizetype end = 0;     // offset just past its content (before CR LF)
    qsizetype next = 0;    // offset of the following line
};

std::vector<Line> splitLines(const QByteArray &bytes, qsizetype start)
{
    std::vector<Line> lines;
    qsizetype pos = start;
    while (pos < bytes.size()) {
        Line line;
        line.begin = pos;
        qsizetype nl = bytes.indexOf('\n', pos);
        if (nl < 0) {
            line.end = bytes.size();
            line.next = bytes.size();
        } else {
            line.end = (nl > pos && bytes.at(nl - 1) == '\r') ? nl - 1 : nl;
            line.next = nl + 1;
        }
        lines.push_back(line);
        pos = line.next;
    }
    return lines;
}

// Section name of a "[name]" line, if it is one.
std::optional<QString> sectionName(const QString &text)
{
    const QString t = text.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return std::nullopt;
    const qsizetype close = t.indexOf(QLatin1Char(']'));
    if (close < 0)
        return std::nullopt;
    return t.mid(1, close - 1).trimmed();
}

bool isComment(const QString &text)
{
    return text.trimmed().startsWith(QLatin1Char(';'));
}

bool sameName(const QString &a, const QString &b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

// The parsed file: raw bytes, where its content starts (after a BOM) and its lines.
struct Parsed
{
    QByteArray bytes;
    IniFile::Encoding encoding = IniFile::Encoding::Gb18030;
    qsizetype contentStart = 0;
    std::vector<Line> lines;
    std::vector<QString> texts;

    QString text(size_t i) const { return texts[i]; }
};

Parsed parse(QByteArray bytes)
{
    Parsed p;
    p.encoding = IniFile::detectEncoding(bytes);
    p.contentStart = bytes.startsWith(kUtf8Bom) ? kUtf8Bom.size() : 0;
    p.bytes = std::move(bytes);
    p.lines = splitLines(p.bytes, p.contentStart);
    p.texts.reserve(p.lines.size());
    for (const Line &line : p.lines)
        p.texts.push_back(
            IniFile::decode(p.bytes.mid(line.begin, line.end - line.begin), p.encoding));
    return p;
}

struct Location
{
    std::optional<size_t> section;  // index of the section's header line
    std::optional<size_t> key;      // index of the key's line
    size_t lastContent = 0;         // last non-blank line of the section
};

Location locate(const Parsed &p, const QString &section, const QString &key)
{
    Location loc;
    for (size_t i = 0; i < p.lines.size(); ++i) {
        const QString &text = p.texts[i];
        if (const auto name = sectionName(text)) {
            if (loc.section)
                break; // the next section starts
            if (sameName(*name, section)) {
                loc.section = i;
                loc.lastContent = i;
            }
            continue;
        }
        if (!loc.section)
            continue;
        if (!text.trimmed().isEmpty())
            loc.lastContent = i;
        if (isComment(text))
            continue;
        const qsizetype eq = text.indexOf(QLatin1Char('='));
        if (eq >= 0 && sameName(text.left(eq), key)) {
            loc.key = i;
            return loc;
        }
    }
    return loc;
}

QByteArray lineEndingOf(const Parsed &p)
{
    for (const Line &line : p.lines) {
        if (line.next > line.end)
            return p.bytes.mid(line.end, line.next - line.end);
    }
    return QByteArrayLiteral("\r\n");
}

bool replaceFile(const QString &path, const QByteArray &bytes, QString *error)
{
    const QFileInfo info(path);
    if (info.exists()) {
        // A file without write permission is read-only, for root as well.
        if (!(info.permissions() & QFileDevice::WriteOwner) || !info.isWritable()) {
            if (error)
                *error = QStringLiteral("%1: Permission denied").arg(path);
            return false;
        }
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    if (info.exists())
        file.setPermissions(info.permissions());
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        file.cancelWriting();
        return false;
    }
    return true;
}

} // namespace

IniFile::IniFile(QString path) : m_path(std::move(path)) {}

bool IniFile::exists() const
{
    return QFileInfo(m_path).isFile();
}

IniFile::Encoding IniFile::detectEncoding(const QByteArray &bytes)
{
    bool ascii = true;
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    }
    // Plain ASCII is read alike either way; it stays in the product's code page.
    if (ascii)
        return Encoding::Gb18030;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    return utf8.hasError() ? Encoding::Gb18030 : Encoding::Utf8;
}

QString IniFile::decode(const QByteArray &bytes, Encoding encoding)
{
    if (encoding == Encoding::Utf8)
        return QString::fromUtf8(bytes);
    QStringDecoder gb("GB18030");
    return gb.decode(bytes);
}

QByteArray IniFile::encode(const QString &text, Encoding encoding)
{
    if (encoding == Encoding::Utf8)
        return text.toUtf8();
    QStringEncoder gb("GB18030");
    return gb.encode(text);
}

QString IniFile::readString(const QString &section, const QString &key,
                            const QString &defaultValue) const
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return defaultValue;
    const Parsed p = parse(file.readAll());
    const Location loc = locate(p, section, key);
    if (!loc.key)
        return defaultValue;
    const QString &text = p.texts[*loc.key];
    return text.mid(text.indexOf(QLatin1Char('=')) + 1);
}

bool IniFile::writeString(const QString &section, const QString &key, const QString &value,
                          QString *error)
{
    QByteArray bytes;
    QFile file(m_path);
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly)) {
            if (error)
                *error = QStringLiteral("%1: %2").arg(m_path, file.errorString());
            return false;
        }
        bytes = file.readAll();
        file.close();
    }
    const Parsed p = parse(bytes);
    const Location loc = locate(p, section, key);
    const QByteArray eol = lineEndingOf(p);

    QByteArray out;
    if (loc.key) {
        const Line &line = p.lines[*loc.key];
        const QString &text = p.texts[*loc.key];
        const QString keyPart = text.left(text.indexOf(QLatin1Char('=')));
        out = p.bytes.left(line.begin);
        out += encode(keyPart + QLatin1Char('=') + value, p.encoding);
        out += p.bytes.mid(line.end);
    } else if (loc.section) {
        const Line &after = p.lines[loc.lastContent];
        out = p.bytes.left(after.next);
        if (after.next == after.end) // last line of the file had no line ending
            out += eol;
        out += encode(key + QLatin1Char('=') + value, p.encoding) + eol;
        out += p.bytes.mid(after.next);
    } else {
        out = p.bytes;
        if (!out.isEmpty() && !out.endsWith('\n'))
            out += eol;
        out += encode(QLatin1Char('[') + section + QLatin1Char(']'), p.encoding) + eol;
        out += encode(key + QLatin1Char('=') + value, p.encoding) + eol;
    }
    return replaceFile(m_path, out, error);
}

} // namespace common
