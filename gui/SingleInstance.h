// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

namespace gui {

// One running copy of a program per user and display. The first copy listens on a local
// socket in the user's runtime folder, named after the program, the user and the display; a
// later start finds it there, asks it to come to the front and ends. A lock file keeps two
// starts at the same moment from both becoming the first, and lets a copy that was killed
// leave neither its socket nor its lock in the way.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    // program: the program's own name, as "VX590_Theory".
    explicit SingleInstance(const QString &program, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Takes the program's place on this display, or hands the start to the copy that holds it.
    // False when another copy runs: it was asked to come to the front, and this one should end.
    // True when this copy is the first, also when no guard could be set up; error says why
    // then. Without a display (offscreen) there is nothing to guard.
    bool claim(QString *error = nullptr);

    // The socket's path, or empty when no display is known.
    QString serverPath() const { return m_path; }

signals:
    // A later start of the program asked for the running copy.
    void activationRequested();

private:
    void answer();

    QString m_path;
    QString m_error; // why there is no guard, where there should be one
    QLocalServer m_server;
};

} // namespace gui
