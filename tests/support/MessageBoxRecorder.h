// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "gui/MessageBox.h"

#include <QAbstractButton>
#include <QDialog>
#include <QList>
#include <QMessageBox>
#include <QString>
#include <QStringList>

namespace testsupport {

// While it lives, the programs' message boxes are not shown: each is recorded, and accepted
// as a user's OK would.
class MessageBoxRecorder
{
public:
    struct Seen
    {
        QString title;
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QStringList buttons;
    };

    MessageBoxRecorder()
    {
        gui::setMessageBoxAnswer([this](QMessageBox &box) {
            Seen s{box.windowTitle(), box.text(), box.icon(), {}};
            for (const QAbstractButton *button : box.buttons())
                s.buttons << button->text();
            seen.append(s);
            return int(QDialog::Accepted);
        });
    }
    ~MessageBoxRecorder() { gui::setMessageBoxAnswer({}); }
    MessageBoxRecorder(const MessageBoxRecorder &) = delete;
    MessageBoxRecorder &operator=(const MessageBoxRecorder &) = delete;

    QList<Seen> seen;
};

} // namespace testsupport
