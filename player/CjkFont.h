#pragma once

#include <QString>

namespace player {

// The system's Chinese font, found through fontconfig. Ruffle's own device font has no
// Chinese glyphs; it registers each face of a font file under the face's full name.
struct CjkFont
{
    QString file; // empty when the system has no font that covers Chinese
    QString fullName;
};

CjkFont findCjkFont();

} // namespace player
