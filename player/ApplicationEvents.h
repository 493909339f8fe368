// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QObject>
#include <QSet>

class QWindow;

namespace player {

// Application-wide events of the player: the restore, which fires when the user brings any of
// the program's windows back from the minimised state, and the system's close (Alt+F4) where no
// window manager answers it, taken before the focused web view's page can.
class ApplicationEvents : public QObject
{
    Q_OBJECT
public:
    explicit ApplicationEvents(QObject *parent = nullptr);
    ~ApplicationEvents() override;

signals:
    void restore();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isRestore(const QWindow *window) const;
    bool isSystemClose(QObject *watched, QEvent *event);
    void activatedWhileMinimised(QObject *watched);

    bool m_restoring = false;
    // Windows taken off the screen since they were last asked to minimise or brought back.
    QSet<const QWindow *> m_offScreen;
    // Windows the program minimised on Wayland, until they have the keyboard again.
    QSet<const QWindow *> m_minimisedOnWayland;
};

} // namespace player
