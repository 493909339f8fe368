// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;

namespace shell {

// Asks for the user name and password a site or a proxy wants. Nothing typed is kept
// beyond the dialog.
class AuthenticationDialog : public QDialog
{
    Q_OBJECT
public:
    // who: what asks, as the dialog says it; realm: the server's own words, may be empty.
    AuthenticationDialog(const QString &who, const QString &realm, bool retry,
                         QWidget *parent = nullptr);
    ~AuthenticationDialog() override;

    QString user() const;
    QString password() const;

private:
    QLineEdit *m_user;
    QLineEdit *m_password;
};

} // namespace shell
