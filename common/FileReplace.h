// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace common {

// Reads the whole of a regular file of at most maxSize bytes into bytes; a missing file
// reads as empty. Never blocks on a FIFO or reads a device. On failure returns false with
// the path and the reason in error.
bool readRegularFile(const QString &path, qint64 maxSize, QByteArray *bytes,
                     QString *error = nullptr);

// Replaces the file at path with change(its current bytes) in one rename, so that a reader,
// or a kill at any moment, sees either the whole old file or the whole new one. A symbolic
// link is followed and its target replaced. The new file keeps the old one's owner and group
// (where the saver may set them) and mode; the temporary copy beside it is readable by its
// owner only until then, and is removed on every failure. Copies left by a saver that was
// killed are removed first. A file without the owner's write bit is refused as read-only,
// for root too. A new file gets newFileMode, or else 0666 less the umask, before it appears.
bool replaceFile(const QString &path, qint64 maxSize,
                 const std::function<QByteArray(const QByteArray &)> &change,
                 QByteArray *written = nullptr, std::optional<unsigned> newFileMode = std::nullopt,
                 QString *error = nullptr);

} // namespace common
