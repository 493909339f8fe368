// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QByteArray>
#include <QString>

namespace player {

// The system's Chinese font, found through fontconfig. Ruffle's own device font has no
// Chinese glyphs; it registers each face of a font file under the face's full name.
struct CjkFont
{
    QString file;  // empty when the system has no font that covers Chinese
    int index = 0; // the face within a font collection
    QString fullName;
};

CjkFont findCjkFont();
// The face the player hands Ruffle, built into the program: the system's Noto Sans CJK SC
// cut to printable ASCII, Latin-1 and every character of GBK and GB18030's two-byte codes.
// Ruffle keeps a copy in every player, so the face holds only what a lesson may show; a
// character outside it would draw nothing.
const CjkFont &playerCjkFont();

// One face of a font collection (.ttc) as a font file of its own; any other font file as it
// is; empty when the file cannot be read. Ruffle keeps a copy of the whole file for every
// face of a collection, which costs a CJK collection of ten faces some hundreds of MiB and
// almost half a second at every start of a movie.
QByteArray fontFace(const QString &file, int index);
// fontFace, read once for the whole process: every page of every player shares the bytes. A
// face built into the program uncompressed is not copied at all.
QByteArray sharedFontFace(const QString &file, int index);

} // namespace player
