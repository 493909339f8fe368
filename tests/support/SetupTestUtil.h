// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "setup/MainForm.h"

#include "TestSupport.h"

#include <QTest>

#include <memory>

namespace setuptest {

// The dialog on its own folder, shown and active, its entries loaded from config.ini there.
inline std::unique_ptr<setup::TMain_Form> showDialog(const testsupport::TempFolder &folder)
{
    auto dialog = std::make_unique<setup::TMain_Form>(folder.folder());
    dialog->show();
    dialog->activateWindow();
    if (!QTest::qWaitForWindowActive(dialog.get()))
        qWarning("the setup dialog did not become active");
    return dialog;
}

template <class T> T *control(QWidget *dialog, const char *name)
{
    T *found = dialog->findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("no control %s", name);
    return found;
}

} // namespace setuptest
