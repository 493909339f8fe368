#pragma once

#include <QObject>
#include <QSet>

class QWindow;

namespace player {

// Application-wide events of the player; only the restore is used: it fires when the user
// brings any of the program's windows back from the minimised state.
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

    bool m_restoring = false;
    // Windows taken off the screen since they were last asked to minimise or brought back.
    QSet<const QWindow *> m_offScreen;
};

} // namespace player
