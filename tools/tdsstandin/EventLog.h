// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QFile>
#include <QString>

// One line per event, flushed at once so a test can read it while the server runs.
class EventLog
{
public:
    bool open(const QString &path);
    void write(const QString &line);

private:
    QFile m_file;
};
