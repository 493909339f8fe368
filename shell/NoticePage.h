// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace shell {

// The shell's own page in place of a web page that could not be shown: what happened, what
// the shell does about it, and one button.
class NoticePage : public QWidget
{
    Q_OBJECT
public:
    explicit NoticePage(QWidget *parent = nullptr);

    void setNotice(const QString &title, const QString &text, const QString &button);
    void setStatus(const QString &status);

    QString title() const;
    QString text() const;
    QString status() const;
    QPushButton *button() const { return m_button; }

signals:
    void buttonClicked();

private:
    QLabel *const m_title;
    QLabel *const m_text;
    QLabel *const m_status;
    QPushButton *const m_button;
};

} // namespace shell
