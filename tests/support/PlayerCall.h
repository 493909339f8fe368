// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "player/flash/FlashPlayer.h"

#include <QEventLoop>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <memory>

namespace playertest {

// The movie's reply to request as FlashPlayer::callFunction gives it, waited for here.
inline QString callFunction(player::FlashPlayer &fls, const QString &request)
{
    struct Answer
    {
        bool given = false;
        QString reply;
        QPointer<QEventLoop> loop;
    };
    auto answer = std::make_shared<Answer>();
    QEventLoop loop;
    answer->loop = &loop;
    fls.callFunction(request, [answer](const QString &reply) {
        answer->given = true;
        answer->reply = reply;
        if (answer->loop)
            answer->loop->quit();
    });
    // The player's own bound answers first; this one only keeps a lost answer from hanging.
    QTimer::singleShot(fls.settings().callTimeoutMs + 5000, &loop, &QEventLoop::quit);
    if (!answer->given)
        loop.exec();
    return answer->reply;
}

} // namespace playertest
