// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QString>

class QWebEngineProfile;

namespace player {

class CourseSchemeHandler;

// The web profile that every player of a program folder shares: off the record, with one
// scheme handler serving all their pages. One profile keeps the engine's processes and the
// font's bytes to one set for the whole program.
class CourseProfile
{
public:
    // Made at the first call for a folder and kept until the application ends.
    static CourseProfile &forFolder(const QString &folder, const QString &ruffleFolder);

    QWebEngineProfile *profile() const { return m_profile; }
    CourseSchemeHandler *handler() const { return m_handler; }
    // The face Ruffle is told to use for device text; empty when the system has no CJK font.
    const QString &fontName() const { return m_fontName; }

private:
    CourseProfile(const QString &folder, const QString &ruffleFolder);

    QWebEngineProfile *m_profile = nullptr;
    CourseSchemeHandler *m_handler = nullptr;
    QString m_fontName;
};

} // namespace player
