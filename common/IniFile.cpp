// SPDX-License-Identifier: Apache-2.0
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

// The lines of a file one after another, never all of them at once: a file of millions of
// blank lines is read in one pass and little memory. CR LF, LF and a lone CR each end a
// line, as they do for Windows' profile functions.
class Lines
{
public:
    Lines(const QByteArray &bytes, qsizetype start, IniFile::Encoding encoding)
        : m_bytes(bytes), m_encoding(encoding), m_unit(unitSize(encoding)), m_pos(start)
    {
    }

    bool next(Line *line)
    {
        const qsizetype size = m_bytes.size();
        if (m_pos >= size)
            return false;
        line->begin = m_pos;
        qsizetype end = m_pos;
        if (m_unit == 1) {
            const char *data = m_bytes.constData();
            while (end < size && data[end] != '\n' && data[end] != '\r')
                ++end;
        } else {
            while (end < size && at(end) != u'\n' && at(end) != u'\r')
                end += m_unit;
        }
        line->end = end;
        if (end < size && at(end) == u'\r' && end + m_unit < size && at(end + m_unit) == u'\n')
            line->next = end + 2 * m_unit;
        else
            line->next = qMin(end + m_unit, size);
        m_pos = line->next;
        return true;
    }

    // The line's text, as IniFile::decode gives it. ASCII needs no decoder, and the one
    // for other text is made once per pass, not once per line.
    QString text(const Line &line)
    {
        const char *data = m_bytes.constData() + line.begin;
        const qsizetype size = line.end - line.begin;
        if (m_unit == 1 && isAscii(data, size))
            return QString::fromLatin1(data, size);
        const QByteArrayView bytes(data, size);
        if (m_encoding == IniFile::Encoding::Gb18030) {
            if (!m_gb18030)
                m_gb18030.emplace("GB18030");
            m_gb18030->resetState();
            return m_gb18030->decode(bytes);
        }
        return IniFile::decode(bytes.toByteArray(), m_encoding);
    }

    static constexpr int kBlank = -1;   // blank by its bytes alone
    static constexpr int kUnknown = -2; // the text must be decoded to tell

    // The first character of the line's trimmed text, where its bytes tell it: an ASCII one.
    int firstUnblank(const Line &line) const
    {
        if (m_unit != 1)
            return kUnknown;
        const char *data = m_bytes.constData();
        qsizetype i = line.begin;
        while (i < line.end && isAsciiSpace(data[i]))
            ++i;
        if (i == line.end)
            return kBlank;
        const auto c = static_cast<unsigned char>(data[i]);
        return c < 0x80 ? int(c) : kUnknown;
    }

    // Whether the line is blank; its text when it is not. Leading ASCII blanks up to the
    // line's end need no decoding.
    bool blank(const Line &line, QString *text)
    {
        if (m_unit == 1) {
            const char *data = m_bytes.constData();
            qsizetype i = line.begin;
            while (i < line.end && isAsciiSpace(data[i]))
                ++i;
            if (i == line.end)
                return true;
        }
        *text = this->text(line);
        return text->trimmed().isEmpty();
    }

private:
    static bool isAscii(const char *data, qsizetype size)
    {
        for (qsizetype i = 0; i < size; ++i) {
            if (static_cast<unsigned char>(data[i]) >= 0x80)
                return false;
        }
        return true;
    }
    // What QString::trimmed() removes among ASCII characters.
    static bool isAsciiSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

    char16_t at(qsizetype pos) const { return unitAt(m_bytes, pos, m_encoding); }

    const QByteArray &m_bytes;
    IniFile::Encoding m_encoding;
    qsizetype m_unit;
    qsizetype m_pos;
    std::optional<QStringDecoder> m_gb18030;
};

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

// The file's bytes, where its content starts (after a BOM) and the encoding they are read in.
struct Parsed
{
    QByteArray bytes;
    IniFile::Encoding encoding = IniFile::Encoding::Gb18030;
    qsizetype contentStart = 0;

    Lines lines() const { return Lines(bytes, contentStart, encoding); }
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
    return p;
}

bool isQuoted(const QString &value)
{
    return value.size() >= 2 && value.startsWith(QLatin1Char('"')) &&
           value.endsWith(QLatin1Char('"'));
}

// As Windows reads a value: one pair of double quotes around it is taken off.
QString unquoted(const QString &value)
{
    return isQuoted(value) ? value.mid(1, value.size() - 2) : value;
}

// What is written so that unquoted() reads value back.
QString quotedIfNeeded(const QString &value)
{
    return isQuoted(value) ? QLatin1Char('"') + value + QLatin1Char('"') : value;
}

struct Location
{
    bool section = false; // whether the section is there
    // Each key's line and its text, when the section has it.
    std::vector<std::optional<Line>> keys;
    std::vector<QString> keyTexts;
    Line lastContent; // last non-blank line of the section
};

// Whether a line whose trimmed text starts with the ASCII character c may hold one of keys:
// a name of ours only compares equal to a name with the same first letter.
bool mayHoldKey(char c, const QStringList &keys, const Location &loc)
{
    for (qsizetype i = 0; i < keys.size(); ++i) {
        if (loc.keys[size_t(i)])
            continue;
        const QString name = keys[i].trimmed();
        if (name.isEmpty() || name[0].unicode() >= 0x80 ||
            name[0].toLower() == QChar::fromLatin1(c).toLower())
            return true;
    }
    return false;
}

// One pass for every key of the section; it ends once each is found, or at the next section.
// Lines whose first character is ASCII are decoded only when they may matter.
Location locate(const Parsed &p, const QString &section, const QStringList &keys)
{
    Location loc;
    loc.keys.resize(size_t(keys.size()));
    loc.keyTexts.resize(size_t(keys.size()));
    qsizetype found = 0;
    Lines lines = p.lines();
    Line line;
    QString text;
    while (lines.next(&line)) {
        const int first = lines.firstUnblank(line);
        // A blank line is no section, no key, and not the section's last content.
        if (first == Lines::kBlank)
            continue;
        if (first != Lines::kUnknown && first != '[') {
            if (!loc.section)
                continue;
            loc.lastContent = line;
            if (first == ';' || !mayHoldKey(char(first), keys, loc))
                continue;
        }
        if (lines.blank(line, &text))
            continue;
        if (const auto name = sectionName(text)) {
            if (loc.section)
                break; // the next section starts
            if (sameName(*name, section)) {
                loc.section = true;
                loc.lastContent = line;
            }
            continue;
        }
        if (!loc.section)
            continue;
        loc.lastContent = line;
        if (isComment(text))
            continue;
        const qsizetype eq = text.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString name = text.left(eq);
        for (qsizetype i = 0; i < keys.size(); ++i) {
            if (!loc.keys[size_t(i)] && sameName(name, keys[i])) {
                loc.keys[size_t(i)] = line;
                loc.keyTexts[size_t(i)] = text;
                if (++found == keys.size())
                    return loc;
            }
        }
    }
    return loc;
}

QByteArray lineEndingOf(const Parsed &p)
{
    Lines lines = p.lines();
    Line line;
    while (lines.next(&line)) {
        if (line.next > line.end)
            return p.bytes.mid(line.end, line.next - line.end);
    }
    return IniFile::encode(QStringLiteral("\r\n"), p.encoding);
}

QByteArray withValue(const Parsed &p, const QString &section, const QString &key,
                     const QString &value, IniFile::Encoding encoding)
{
    const Location loc = locate(p, section, {key});
    QByteArray out;
    if (loc.keys[0]) {
        const Line &line = *loc.keys[0];
        const QString keyPart = loc.keyTexts[0].left(loc.keyTexts[0].indexOf(QLatin1Char('=')));
        out = p.bytes.left(line.begin);
        out += IniFile::encode(keyPart + QLatin1Char('=') + quotedIfNeeded(value), encoding);
        out += QByteArrayView(p.bytes).sliced(line.end);
    } else if (loc.section) {
        const Line &after = loc.lastContent;
        out = p.bytes.left(after.next);
        // The line it follows gives the new line its end: a lone CR of the file's first line
        // would pair with an LF that follows into one line end, and a line would be lost.
        const QByteArray own = p.bytes.mid(after.end, after.next - after.end);
        const QByteArray eol = own.isEmpty() ? lineEndingOf(p) : own;
        if (own.isEmpty()) // last line of the file had no line end
            out += eol;
        out += IniFile::encode(key + QLatin1Char('=') + quotedIfNeeded(value), encoding) + eol;
        out += QByteArrayView(p.bytes).sliced(after.next);
    } else {
        const QByteArray eol = lineEndingOf(p);
        out = p.bytes;
        if (out.size() > p.contentStart && !endsWithLineEnd(out, encoding))
            out += eol;
        out += IniFile::encode(QLatin1Char('[') + section + QLatin1Char(']'), encoding) + eol;
        out += IniFile::encode(key + QLatin1Char('=') + quotedIfNeeded(value), encoding) + eol;
    }
    return out;
}

// The same lines, each line's text as read in code page 936 written in UTF-8 instead.
QByteArray reencodedAsUtf8(const Parsed &p)
{
    QByteArray out = p.bytes.left(p.contentStart);
    Lines lines = p.lines();
    Line line;
    while (lines.next(&line)) {
        out += lines.text(line).toUtf8();
        out += QByteArrayView(p.bytes).sliced(line.end, line.next - line.end);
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
    return readStrings(content, section, {{key, defaultValue}}).constFirst();
}

QStringList IniFile::readStrings(const QByteArray &content, const QString &section,
                                 const Values &keysAndDefaults)
{
    QStringList keys;
    for (const auto &[key, defaultValue] : keysAndDefaults)
        keys.append(key);
    const Location loc = locate(parse(content), section, keys);
    QStringList values;
    for (size_t i = 0; i < loc.keys.size(); ++i) {
        const QString &text = loc.keyTexts[i];
        values.append(loc.keys[i] ? unquoted(text.mid(text.indexOf(QLatin1Char('=')) + 1))
                                  : keysAndDefaults[qsizetype(i)].second);
    }
    return values;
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

QStringList IniFile::readStrings(const QString &section, const Values &keysAndDefaults) const
{
    return readStrings(m_content, section, keysAndDefaults);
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
        m_newFileMode, error);
}

bool IniFile::writeString(const QString &section, const QString &key, const QString &value,
                          QString *error)
{
    return writeStrings(section, {{key, value}}, error);
}

} // namespace common
