// SPDX-License-Identifier: Apache-2.0
#include "JpegImage.h"

#include <QFile>

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace setup {

namespace {

// Pictures beyond this are refused rather than allocated.
constexpr quint64 kMaxPixels = quint64(64) * 1024 * 1024;

struct ErrorManager
{
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

[[noreturn]] void errorExit(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorManager *>(info->err)->jump, 1);
}

// Level -1 is a warning about corrupt data (a truncated file, say): treated as an error,
// so a damaged picture shows nothing instead of a half-grey one. Trace messages are dropped.
void emitMessage(j_common_ptr info, int level)
{
    if (level < 0)
        errorExit(info);
}

void outputMessage(j_common_ptr) {}

// Nothing with a destructor lives in this frame, so leaving it by longjmp skips no cleanup.
bool decodeInto(const QByteArray &data, QImage *image)
{
    jpeg_decompress_struct info;
    ErrorManager errors;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = errorExit;
    errors.base.emit_message = emitMessage;
    errors.base.output_message = outputMessage;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char *>(data.constData()),
                 static_cast<unsigned long>(data.size()));
    jpeg_read_header(&info, TRUE);

    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBX;
    jpeg_start_decompress(&info);

    if (quint64(info.output_width) * info.output_height > kMaxPixels) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    *image = QImage(int(info.output_width), int(info.output_height), QImage::Format_RGBX8888);
    if (image->isNull()) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = image->scanLine(int(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);

    if (cmyk) {
        // Adobe writes CMYK inverted, which is what practically every CMYK JPEG is.
        for (int y = 0; y < image->height(); ++y) {
            uchar *p = image->scanLine(y);
            for (int x = 0; x < image->width(); ++x, p += 4) {
                const int k = p[3];
                p[0] = uchar(p[0] * k / 255);
                p[1] = uchar(p[1] * k / 255);
                p[2] = uchar(p[2] * k / 255);
                p[3] = 255;
            }
        }
    }
    return true;
}

} // namespace

QImage JpegImage::decode(const QByteArray &data)
{
    if (data.isEmpty())
        return QImage();
    QImage image;
    if (!decodeInto(data, &image))
        return QImage();
    return image;
}

QImage JpegImage::load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QImage();
    return decode(file.readAll());
}

} // namespace setup
