#include "CjkFont.h"

#include <QFileInfo>

#include <fontconfig/fontconfig.h>

namespace player {

QString findCjkFontFile()
{
    // Qt's font database has loaded fontconfig's configuration already; share it.
    if (!FcInit())
        return {};
    FcConfig *config = FcConfigGetCurrent();
    QString file;
    FcPattern *pattern = FcNameParse(reinterpret_cast<const FcChar8 *>("Noto Sans CJK SC"));
    FcLangSet *langs = FcLangSetCreate();
    FcLangSetAdd(langs, reinterpret_cast<const FcChar8 *>("zh-cn"));
    FcPatternAddLangSet(pattern, FC_LANG, langs);
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern *match = FcFontMatch(config, pattern, &result)) {
        FcChar8 *path = nullptr;
        FcLangSet *covered = nullptr;
        // The best match may be any font; only one that covers Chinese is of use.
        if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch &&
            FcPatternGetLangSet(match, FC_LANG, 0, &covered) == FcResultMatch &&
            FcLangSetHasLang(covered, reinterpret_cast<const FcChar8 *>("zh-cn")) == FcLangEqual)
            file = QString::fromLocal8Bit(reinterpret_cast<const char *>(path));
        FcPatternDestroy(match);
    }
    FcLangSetDestroy(langs);
    FcPatternDestroy(pattern);
    return QFileInfo(file).isFile() ? file : QString();
}

} // namespace player
