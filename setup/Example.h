// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QDialog>

class QLabel;

namespace setup {

// The legend window: the web server's welcome page as it looks when the server runs.
class TExample_Form : public QDialog
{
    Q_OBJECT
public:
    // A picture that cannot be read or decoded leaves the window empty.
    explicit TExample_Form(const QString &picturePath, QWidget *parent = nullptr);

    static QString legendPath();

private:
    QLabel *Image1 = nullptr;
};

} // namespace setup
