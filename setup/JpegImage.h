// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace setup {

// Decodes JPEG files with libjpeg. Corrupt, truncated or unreadable data gives a null
// image; it never ends the process the way libjpeg's default error handler does.
class JpegImage
{
public:
    static QImage decode(const QByteArray &data);
    static QImage load(const QString &path);
};

} // namespace setup
