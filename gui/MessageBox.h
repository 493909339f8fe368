// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace gui {

// The modal box of every user message: the text, the caption "提示" and one OK button.
void showMessage(const QString &text, QMessageBox::Icon icon = QMessageBox::NoIcon,
                 QWidget *parent = nullptr);

// The same box without waiting for it, for a caller that goes on: it blocks the program's
// other windows as the box above does; done, if given, runs once it is closed.
void openMessage(const QString &text, QMessageBox::Icon icon, QWidget *parent,
                 const std::function<void()> &done = {});
// Shows box, which it then owns, as execMessageBox does without waiting: done, if given, gets
// what exec() would have returned, once the box is closed.
void openMessageBox(QMessageBox *box, const std::function<void(int result)> &done = {});

// Shows box modally and returns what exec() returns; every box of the programs goes through
// here, so that a test can answer it instead (below).
int execMessageBox(QMessageBox &box);

// For tests, as KeePassXC's MessageBox::setNextAnswer: while set, each box is handed to
// answer, unshown, and execMessageBox returns what answer returns. An empty one shows boxes
// again.
// While it lives and dialog is the modal window, a key that Qt would hand to a window the
// dialog blocks goes to the dialog: on X11 the key a user presses the instant a modal window
// appears reaches the program before the focus does. execMessageBox keeps one for each box;
// another modal dialog may keep one around its exec().
class ModalKeys
{
public:
    explicit ModalKeys(QWidget &dialog);
    ~ModalKeys();
    ModalKeys(const ModalKeys &) = delete;
    ModalKeys &operator=(const ModalKeys &) = delete;

    class Filter;

private:
    std::unique_ptr<Filter> m_filter;
};

using MessageBoxAnswer = std::function<int(QMessageBox &box)>;
void setMessageBoxAnswer(MessageBoxAnswer answer);

} // namespace gui
