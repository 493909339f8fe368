#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>

class QWidget;

namespace gui {

// The modal box of every user message: the text, the caption "提示" and one OK button.
void showMessage(const QString &text, QMessageBox::Icon icon = QMessageBox::NoIcon,
                 QWidget *parent = nullptr);

// Shows box modally and returns what exec() returns; every box of the programs goes through
// here, so that a test can answer it instead (below).
int execMessageBox(QMessageBox &box);

// For tests, as KeePassXC's MessageBox::setNextAnswer: while set, each box is handed to
// answer, unshown, and execMessageBox returns what answer returns. An empty one shows boxes
// again.
using MessageBoxAnswer = std::function<int(QMessageBox &box)>;
void setMessageBoxAnswer(MessageBoxAnswer answer);

} // namespace gui
