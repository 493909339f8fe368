#pragma once

#include <QString>

namespace player {

// The file of the system's Chinese font, found through fontconfig; empty when there is none.
// Ruffle's own device font has no Chinese glyphs.
QString findCjkFontFile();

} // namespace player
