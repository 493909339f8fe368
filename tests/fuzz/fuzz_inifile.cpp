// SPDX-License-Identifier: Apache-2.0
// The INI reader and writer: after IniFile::withValues, the written values read back, every
// other key reads as before, and every other line is kept: byte for byte while the file keeps
// its encoding, text for text when the save re-encodes it.
//
// Input: UTF-8 "section\nkey=value\nkey=value..." up to the first NUL, then the file's bytes.

#include "common/IniFile.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using common::IniFile;

namespace {

const QByteArray kBom("\xEF\xBB\xBF");
// No value can hold a line break, so this never reads back as one.
const QString kAbsent = QStringLiteral("\nabsent");

[[noreturn]] void fail(const char *what, const QString &detail = QString())
{
    fprintf(stderr, "ini property broken: %s %s\n", what, qPrintable(detail));
    abort();
}

bool sameName(const QString &a, const QString &b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

struct Line
{
    QByteArray content;
    QByteArray ending;
    QString text;
};

bool isUtf16(IniFile::Encoding encoding)
{
    return encoding == IniFile::Encoding::Utf16LE || encoding == IniFile::Encoding::Utf16BE;
}

// The byte-order mark the file starts with, if any.
QByteArray bomOf(const QByteArray &bytes)
{
    const IniFile::Encoding encoding = IniFile::detectEncoding(bytes);
    if (isUtf16(encoding))
        return bytes.left(2);
    return bytes.startsWith(kBom) ? kBom : QByteArray();
}

QList<Line> linesOf(const QByteArray &bytes)
{
    const IniFile::Encoding encoding = IniFile::detectEncoding(bytes);
    const qsizetype unit = isUtf16(encoding) ? 2 : 1;
    // A code unit's value: UTF-16 line ends are found unit by unit, never inside one.
    auto at = [&](qsizetype i) {
        if (unit == 1)
            return int(static_cast<unsigned char>(bytes[i]));
        const int a = static_cast<unsigned char>(bytes[i]);
        const int b = static_cast<unsigned char>(bytes[i + 1]);
        return encoding == IniFile::Encoding::Utf16LE ? a | b << 8 : a << 8 | b;
    };
    // Half a code unit at the end is no character.
    const qsizetype size = bytes.size() - bytes.size() % unit;
    QList<Line> lines;
    qsizetype pos = bomOf(bytes).size();
    while (pos < size) {
        qsizetype end = pos;
        while (end < size && at(end) != '\n' && at(end) != '\r')
            end += unit;
        qsizetype next = end;
        if (next < size)
            next +=
                at(next) == '\r' && next + unit < size && at(next + unit) == '\n' ? 2 * unit : unit;
        const QByteArray content = bytes.mid(pos, end - pos);
        lines.append({content, bytes.mid(end, next - end), IniFile::decode(content, encoding)});
        pos = next;
    }
    return lines;
}

QString sectionOf(const QString &text)
{
    const QString t = text.trimmed();
    const qsizetype close = t.indexOf(QLatin1Char(']'));
    return t.startsWith(QLatin1Char('[')) && close > 0 ? t.mid(1, close - 1) : QString();
}

bool isHeader(const QString &text)
{
    return text.trimmed().startsWith(QLatin1Char('[')) && text.contains(QLatin1Char(']'));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype nul = input.indexOf('\0');
    if (nul < 0)
        return -1;
    const QByteArray before = input.mid(nul + 1);
    QStringList header =
        QString::fromUtf8(input.left(nul)).remove(QLatin1Char('\r')).split(QLatin1Char('\n'));
    QString section = header.takeFirst();
    section.remove(QLatin1Char(']'));

    // The keys a file can hold: no line start that makes a comment or a section header.
    IniFile::Values values;
    for (const QString &line : header.mid(0, 8)) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString key = eq < 0 ? line : line.left(eq);
        if (key.trimmed().startsWith(QLatin1Char(';')) ||
            key.trimmed().startsWith(QLatin1Char('[')))
            continue;
        values.append({key, eq < 0 ? QString() : line.mid(eq + 1)});
    }
    if (values.isEmpty())
        return -1;

    const QByteArray after = IniFile::withValues(before, section, values);

    auto written = [&](const QString &key) {
        for (const auto &[k, v] : values) {
            if (sameName(k, key))
                return true;
        }
        return false;
    };
    for (const auto &[key, unused] : values) {
        QString expected;
        for (const auto &[k, v] : values) {
            if (sameName(k, key))
                expected = v; // the last write of a name wins
        }
        if (IniFile::readString(after, section, key, kAbsent) != expected)
            fail("a written value does not read back:", key);
    }

    const QList<Line> old = linesOf(before);
    QStringList sections{section, QString()};
    QStringList keys;
    for (const auto &[k, v] : values)
        keys.append(k);
    for (const Line &line : old) {
        if (isHeader(line.text))
            sections.append(sectionOf(line.text));
        else if (line.text.contains(QLatin1Char('=')))
            keys.append(line.text.left(line.text.indexOf(QLatin1Char('='))));
    }
    // Each read parses the whole file: a few names of each kind keep a run fast.
    sections.removeDuplicates();
    keys.removeDuplicates();
    sections = sections.mid(0, 12);
    keys = keys.mid(0, 12);
    for (const QString &s : sections) {
        for (const QString &k : keys) {
            if (sameName(s, section) && written(k))
                continue;
            if (IniFile::readString(before, s, k, kAbsent) !=
                IniFile::readString(after, s, k, kAbsent))
                fail("another key reads differently:", s + QLatin1Char('/') + k);
        }
    }

    if (bomOf(before) != bomOf(after))
        fail("the byte-order mark changed");
    // The lines that a write may touch are the section's header and lines naming a written
    // key; all others must come out in the same order, the same.
    auto untouched = [&](const QList<Line> &lines) {
        QList<Line> kept;
        for (const Line &line : lines) {
            if (isHeader(line.text) && sameName(sectionOf(line.text), section))
                continue;
            const qsizetype eq = line.text.indexOf(QLatin1Char('='));
            if (!isHeader(line.text) && !line.text.trimmed().startsWith(QLatin1Char(';')) &&
                eq >= 0 && written(line.text.left(eq)))
                continue;
            kept.append(line);
        }
        return kept;
    };
    const QList<Line> oldKept = untouched(old);
    const QList<Line> newKept = untouched(linesOf(after));
    const bool sameEncoding = IniFile::detectEncoding(before) == IniFile::detectEncoding(after);
    if (oldKept.size() != newKept.size())
        fail("the number of other lines changed");
    for (qsizetype i = 0; i < oldKept.size(); ++i) {
        const Line &o = oldKept[i];
        const Line &n = newKept[i];
        if (o.text != n.text || (sameEncoding && o.content != n.content))
            fail("another line changed:", o.text);
        // Only a last line without a line end may gain one.
        if (o.ending != n.ending && !o.ending.isEmpty())
            fail("another line's line end changed:", o.text);
    }
    return 0;
}
