/*
 * Asks fontconfig for its best match to a Simplified Chinese pattern and keeps the result only if
 * that face covers zh-cn, has a full name and lies in an existing file. Otherwise the caller gets
 * an empty CjkFont, never a half-filled one.
 */
#include "CjkFont.h"

#include <QFileInfo>

#include <fontconfig/fontconfig.h>

namespace player {

namespace {

const FcChar8 *fc(const char *text)
{
    return reinterpret_cast<const FcChar8 *>(text);
}

QString fcString(const FcChar8 *text)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(text));
}

// The English full name where the face lists several languages.
QString fullNameOf(FcPattern *face)
{
    QString first;
    FcChar8 *name = nullptr;
    for (int i = 0; FcPatternGetString(face, FC_FULLNAME, i, &name) == FcResultMatch; ++i) {
        FcChar8 *lang = nullptr;
        // Name and language are parallel lists in the pattern: entry i of one belongs to entry i
        // of the other.
        if (FcPatternGetString(face, FC_FULLNAMELANG, i, &lang) == FcResultMatch &&
            fcString(lang) == QLatin1String("en"))
            return fcString(name);
        if (first.isEmpty())
            first = fcString(name);
    }
    return first;
}

} // namespace

CjkFont findCjkFont()
{
    // Qt's font database has loaded fontconfig's configuration already; share it.
    if (!FcInit())
        return {};
    FcConfig *config = FcConfigGetCurrent();
    CjkFont font;
    FcPattern *pattern = FcNameParse(fc("Noto Sans CJK SC"));
    FcLangSet *langs = FcLangSetCreate();
    FcLangSetAdd(langs, fc("zh-cn"));
    FcPatternAddLangSet(pattern, FC_LANG, langs);
    // Both substitutions must precede FcFontMatch, which expects a pattern already completed by
    // the configuration's rules and the defaults.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern *match = FcFontMatch(config, pattern, &result)) {
        FcChar8 *path = nullptr;
        FcLangSet *covered = nullptr;
        // The best match may be any font; only one that covers Chinese is of use.
        if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch &&
            FcPatternGetLangSet(match, FC_LANG, 0, &covered) == FcResultMatch &&
            FcLangSetHasLang(covered, fc("zh-cn")) == FcLangEqual) {
            // path and the face's names belong to match, so they are copied into QStrings before
            // it is destroyed.
            font.file = QString::fromLocal8Bit(reinterpret_cast<const char *>(path));
            font.fullName = fullNameOf(match);
        }
        FcPatternDestroy(match);
    }
    // The pattern holds its own copy of the language set, so each is freed separately.
    FcLangSetDestroy(langs);
    FcPatternDestroy(pattern);
    // A failed match or a face without zh-cn also ends here: file is still empty, and isFile() is
    // false for it.
    if (!QFileInfo(font.file).isFile() || font.fullName.isEmpty())
        return {};
    return font;
}

} // namespace player
