#pragma once

#include <QObject>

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
    bool m_restoring = false;
};

} // namespace player
