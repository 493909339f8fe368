#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

namespace gui {

// The modal box of every user message: the text, the caption "提示" and one OK button.
void showMessage(const QString &text, QMessageBox::Icon icon = QMessageBox::NoIcon,
                 QWidget *parent = nullptr);

} // namespace gui
