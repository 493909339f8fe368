#include "MessageBox.h"

#include "common/Messages.h"

namespace gui {

namespace {

MessageBoxAnswer &testAnswer()
{
    static MessageBoxAnswer answer;
    return answer;
}

} // namespace

void showMessage(const QString &text, QMessageBox::Icon icon, QWidget *parent)
{
    QMessageBox box(icon, common::messages::messageBoxCaption(), text, QMessageBox::Ok, parent);
    execMessageBox(box);
}

int execMessageBox(QMessageBox &box)
{
    if (const MessageBoxAnswer &answer = testAnswer())
        return answer(box);
    return box.exec();
}

void setMessageBoxAnswer(MessageBoxAnswer answer)
{
    testAnswer() = std::move(answer);
}

} // namespace gui
