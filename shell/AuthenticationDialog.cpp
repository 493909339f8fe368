// SPDX-License-Identifier: Apache-2.0
#include "AuthenticationDialog.h"

#include "Texts.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace shell {

// Stacks the asking party, the optional realm and retry lines, the two fields and the buttons. The
// buttons only end the dialog; the caller reads user() and password() afterwards, while the dialog
// object still exists.
AuthenticationDialog::AuthenticationDialog(const QString &who, const QString &realm, bool retry,
                                           QWidget *parent)
    : QDialog(parent), m_user(new QLineEdit(this)), m_password(new QLineEdit(this))
{
    setWindowTitle(texts::authenticationTitle());
    auto *layout = new QVBoxLayout(this);
    auto *site = new QLabel(who, this);
    site->setWordWrap(true);
    layout->addWidget(site);
    if (!realm.isEmpty()) {
        // The realm is the server's text: shown as it is, never as markup.
        auto *realmLabel = new QLabel(texts::authenticationRealm(realm), this);
        realmLabel->setTextFormat(Qt::PlainText);
        realmLabel->setWordWrap(true);
        layout->addWidget(realmLabel);
    }
    if (retry) {
        auto *retryLabel = new QLabel(texts::authenticationRetry(), this);
        retryLabel->setStyleSheet(QStringLiteral("color: #b00000"));
        layout->addWidget(retryLabel);
    }
    // The format also applies to the text the label was given on construction, so who is shown
    // literally as well.
    site->setTextFormat(Qt::PlainText);

    m_user->setObjectName(QStringLiteral("user"));
    m_password->setObjectName(QStringLiteral("password"));
    m_password->setEchoMode(QLineEdit::Password);
    auto *form = new QFormLayout;
    form->addRow(texts::userName(), m_user);
    form->addRow(texts::password(), m_password);
    layout->addLayout(form);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Only the caption changes; the button keeps its Ok role, so it still raises accepted.
    buttons->button(QDialogButtonBox::Ok)->setText(texts::logIn());
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    m_user->setFocus();
}

// Empties the field itself. A string that password() returned earlier is the caller's own and
// keeps its text.
AuthenticationDialog::~AuthenticationDialog()
{
    m_password->clear();
}

QString AuthenticationDialog::user() const
{
    return m_user->text();
}

// Returns the text exactly as typed, without trimming, and does so after Cancel too, so the result
// of exec() has to be looked at first.
QString AuthenticationDialog::password() const
{
    return m_password->text();
}

} // namespace shell
