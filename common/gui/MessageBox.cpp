#include "MessageBox.h"

namespace gui {

void showMessage(const QString &text, QMessageBox::Icon icon, QWidget *parent)
{
    QMessageBox box(icon, QStringLiteral("提示"), text, QMessageBox::Ok, parent);
    box.exec();
}

} // namespace gui
