#include "IniFile.h"

#include "FileReplace.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <optional>
#include <vector>

#include <cerrno>

#include <sys/stat.h>

namespace common {

namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF");
const QByteArray kUtf16LeBom("\xFF\xFE");
const QByteArray kUtf16BeBom("\xFE\xFF");

bool isUtf16(IniFile::Encoding encoding)
{
    return encoding == IniFile::Encoding::Utf16LE || encoding == IniFile::Encoding::Utf16BE;
}

// Bytes per code unit: line ends and the other marks are found unit by unit.
qsizetype unitSize(IniFile::Encoding encoding)
{
    return isUtf16(encoding) ? 2 : 1;
}

char16_t unitAt(const QByteArray &bytes, qsizetype pos, IniFile::Encoding encoding)
{
    const auto byte = [&](qsizetype i) { return char16_t(static_cast<unsigned char>(bytes[i])); };
    if (encoding == IniFile::Encoding::Utf16LE)
        return char16_t(byte(pos) | byte(pos + 1) << 8);
    if (encoding == IniFile::Encoding::Utf16BE)
        return char16_t(byte(pos) << 8 | byte(pos + 1));
    return byte(pos);
}

qsizetype bomSize(const QByteArray &bytes, IniFile::Encoding encoding)
{
    if (isUtf16(encoding))
        return 2;
    return bytes.startsWith(kUtf8Bom) ? kUtf8Bom.size() : 0;
}

struct Line
{
    qsizetype begin = 0; // offset of the line's first byte
    qsizetype end = 0;   // offset just past its content, before its line end
    qsizetype next = 0;  // offset of the following line
};

// CR LF, LF and a lone CR each end a line, as they do for Windows' profile functions.
std::vector<Line> splitLines(const QByteArray &bytes, qsizetype start, IniFile::Encoding encoding)
{
    std::vector<Line> lines;
    const qsizetype unit = unitSize(encoding);
    const qsizetype size = bytes.size();
    auto at = [&](qsizetype pos) { return unitAt(bytes, pos, encoding); };
    qsizetype pos = start;
    while (pos < size) {
        Line line;
        line.begin = pos;
        qsizetype end = pos;
        while (end < size && at(end) != u'\n' && at(end) != u'\r')
            end += unit;
        line.end = end;
        if (end < size && at(end) == u'\r' && end + unit < size && at(end + unit) == u'\n')
            line.next = end + 2 * unit;
        else
            line.next = qMin(end + unit, size);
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

bool endsWithLineEnd(const QByteArray &bytes, IniFile::Encoding encoding)
{
    const qsizetype unit = unitSize(encoding);
    if (bytes.size() < unit)
        return false;
    const char16_t last = unitAt(bytes, bytes.size() - unit, encoding);
    return last == u'\n' || last == u'\r';
}

// The parsed file: raw bytes, where its content starts (after a BOM) and its lines.
struct Parsed
{
    QByteArray bytes;
    IniFile::Encoding encoding = IniFile::Encoding::Gb18030;
    qsizetype contentStart = 0;
    std::vector<Line> lines;
    std::vector<QString> texts;
};

Parsed parse(QByteArray bytes, std::optional<IniFile::Encoding> encoding = std::nullopt)
{
    Parsed p;
    p.encoding = encoding ? *encoding : IniFile::detectEncoding(bytes);
    // Half a code unit at the end is no character: no reader sees it, and a save drops it
    // rather than put what it adds out of step.
    if (isUtf16(p.encoding) && bytes.size() % 2 != 0)
        bytes.chop(1);
    p.contentStart = bomSize(bytes, p.encoding);
    p.bytes = std::move(bytes);
    p.lines = splitLines(p.bytes, p.contentStart, p.encoding);
    p.texts.reserve(p.lines.size());
    for (const Line &line : p.lines)
        p.texts.push_back(
            IniFile::decode(p.bytes.mid(line.begin, line.end - line.begin), p.encoding));
    return p;
}

struct Location
{
    std::optional<size_t> section; // index of the section's header line
    std::optional<size_t> key;     // index of the key's line
    size_t lastContent = 0;        // last non-blank line of the section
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
    return IniFile::encode(QStringLiteral("\r\n"), p.encoding);
}

QByteArray withValue(const Parsed &p, const QString &section, const QString &key,
                     const QString &value, IniFile::Encoding encoding)
{
    const Location loc = locate(p, section, key);
    const QByteArray eol = lineEndingOf(p);
    QByteArray out;
    if (loc.key) {
        const Line &line = p.lines[*loc.key];
        const QString &text = p.texts[*loc.key];
        const QString keyPart = text.left(text.indexOf(QLatin1Char('=')));
        out = p.bytes.left(line.begin);
        out += IniFile::encode(keyPart + QLatin1Char('=') + value, encoding);
        out += p.bytes.mid(line.end);
    } else if (loc.section) {
        const Line &after = p.lines[loc.lastContent];
        out = p.bytes.left(after.next);
        // The line it follows gives the new line its end: a lone CR of the file's first line
        // would pair with an LF that follows into one line end, and a line would be lost.
        const QByteArray own = p.bytes.mid(after.end, after.next - after.end);
        if (own.isEmpty()) // last line of the file had no line end
            out += eol;
        out +=
            IniFile::encode(key + QLatin1Char('=') + value, encoding) + (own.isEmpty() ? eol : own);
        out += p.bytes.mid(after.next);
    } else {
        out = p.bytes;
        if (out.size() > p.contentStart && !endsWithLineEnd(out, encoding))
            out += eol;
        out += IniFile::encode(QLatin1Char('[') + section + QLatin1Char(']'), encoding) + eol;
        out += IniFile::encode(key + QLatin1Char('=') + value, encoding) + eol;
    }
    return out;
}

// The same lines, each line's text as read in code page 936 written in UTF-8 instead.
QByteArray reencodedAsUtf8(const Parsed &p)
{
    QByteArray out = p.bytes.left(p.contentStart);
    for (size_t i = 0; i < p.lines.size(); ++i) {
        const Line &line = p.lines[i];
        out += p.texts[i].toUtf8();
        out += p.bytes.mid(line.end, line.next - line.end);
    }
    return out;
}

bool holdsLineBreak(const QString &value)
{
    for (QChar c : value) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QChar(0))
            return true;
    }
    return false;
}

} // namespace

IniFile::IniFile(QString path, std::optional<unsigned> newFileMode)
    : m_path(std::move(path)), m_newFileMode(newFileMode)
{
}

bool IniFile::exists() const
{
    // Only what is surely absent is missing: a loop of links, or a folder that may not be
    // searched, is reported by reading it, with its reason.
    struct stat info;
    if (::stat(QFile::encodeName(m_path).constData(), &info) == 0)
        return true;
    return errno != ENOENT && errno != ENOTDIR;
}

IniFile::Encoding IniFile::detectEncoding(const QByteArray &bytes)
{
    // Notepad's "Unicode" saves. Neither mark can start a file in the other encodings: 0xFF
    // and 0xFE 0xFF are no UTF-8, and no code page 936 character starts with 0xFF or has it as
    // its second byte.
    if (bytes.startsWith(kUtf16LeBom))
        return Encoding::Utf16LE;
    if (bytes.startsWith(kUtf16BeBom))
        return Encoding::Utf16BE;
    if (bytes.startsWith(kUtf8Bom))
        return Encoding::Utf8;
    bool ascii = true;
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    }
    // Plain ASCII reads alike either way; it stays in the product's code page.
    if (ascii)
        return Encoding::Gb18030;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    return utf8.hasError() ? Encoding::Gb18030 : Encoding::Utf8;
}

QString IniFile::decode(const QByteArray &bytes, Encoding encoding)
{
    if (encoding == Encoding::Utf8) {
        // A U+FEFF at a line's start is text; the file's own byte-order mark is cut off before.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        return utf8.decode(bytes);
    }
    if (isUtf16(encoding)) {
        QStringDecoder utf16(encoding == Encoding::Utf16LE ? QStringDecoder::Utf16LE
                                                           : QStringDecoder::Utf16BE,
                             QStringDecoder::Flag::ConvertInitialBom);
        return utf16.decode(bytes);
    }
    QStringDecoder gb("GB18030");
    return gb.decode(bytes);
}

QByteArray IniFile::encode(const QString &text, Encoding encoding)
{
    if (encoding == Encoding::Utf8)
        return text.toUtf8();
    if (isUtf16(encoding)) {
        QStringEncoder utf16(encoding == Encoding::Utf16LE ? QStringEncoder::Utf16LE
                                                           : QStringEncoder::Utf16BE);
        return utf16.encode(text);
    }
    QStringEncoder gb("GB18030");
    return gb.encode(text);
}

QByteArray IniFile::withValues(const QByteArray &content, const QString &section,
                               const Values &values)
{
    const Encoding encoding = detectEncoding(content);
    Parsed p = parse(content, encoding);
    for (const auto &[key, value] : values)
        p = parse(withValue(p, section, key, value, encoding), encoding);
    // Code page 936 bytes can happen to be valid UTF-8 too (学员 is), and then the whole file
    // would read as UTF-8. Such a file is written in UTF-8, so every line reads as before.
    if (detectEncoding(p.bytes) != encoding)
        return reencodedAsUtf8(p);
    return p.bytes;
}

QString IniFile::readString(const QByteArray &content, const QString &section, const QString &key,
                            const QString &defaultValue)
{
    const Parsed p = parse(content);
    const Location loc = locate(p, section, key);
    if (!loc.key)
        return defaultValue;
    const QString &text = p.texts[*loc.key];
    return text.mid(text.indexOf(QLatin1Char('=')) + 1);
}

bool IniFile::load(QString *error)
{
    m_content.clear();
    return readRegularFile(m_path, kMaxSize, &m_content, error);
}

QString IniFile::readString(const QString &section, const QString &key,
                            const QString &defaultValue) const
{
    return readString(m_content, section, key, defaultValue);
}

bool IniFile::writeStrings(const QString &section, const Values &values, QString *error)
{
    for (const auto &[key, value] : values) {
        if (holdsLineBreak(value)) {
            // The value may be a password: only the key is named.
            if (error)
                *error = QStringLiteral("%1: the value of %2 holds a line break or NUL")
                             .arg(m_path, key);
            return false;
        }
    }
    return replaceFile(
        m_path, kMaxSize,
        [&](const QByteArray &before) { return withValues(before, section, values); }, &m_content,
        error, m_newFileMode);
}

bool IniFile::writeString(const QString &section, const QString &key, const QString &value,
                          QString *error)
{
    return writeStrings(section, {{key, value}}, error);
}

} // namespace common
