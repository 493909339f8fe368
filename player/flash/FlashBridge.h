// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QObject>
#include <QString>

namespace player {

// The one object the bridge page sees over the web channel. Kept tiny on purpose.
class FlashBridge : public QObject
{
    Q_OBJECT
    // The number of the movie's start that a new page begins with; restarts give their own.
    Q_PROPERTY(int generation MEMBER m_generation CONSTANT)
public:
    using QObject::QObject;

    void setGeneration(int generation) { m_generation = generation; }

    Q_INVOKABLE void fsCommand(const QString &command, const QString &args)
    {
        emit commandReceived(command, args);
    }
    Q_INVOKABLE void movieStarted() { emit started(); }
    // What Ruffle said went wrong; kind: "error" (its log), "panic", "exception" (a load
    // that threw), "console" (console.error).
    Q_INVOKABLE void report(int generation, const QString &kind, const QString &text)
    {
        emit reported(generation, kind, text);
    }

signals:
    void commandReceived(const QString &command, const QString &args);
    void started();
    void reported(int generation, const QString &kind, const QString &text);

private:
    int m_generation = 0;
};

} // namespace player
