// SPDX-License-Identifier: Apache-2.0
#include "NoticePage.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace shell {

// The stretches place the column: 1, 3 and 1 give it about three fifths of the width, and 1 above
// to 2 below puts it higher than the middle.
NoticePage::NoticePage(QWidget *parent)
    : QWidget(parent), m_title(new QLabel(this)), m_text(new QLabel(this)),
      m_status(new QLabel(this)), m_button(new QPushButton(this))
{
    setAutoFillBackground(true);
    QFont big = m_title->font();
    // Relative to the label's own font: 10 points become 16.
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    m_title->setFont(big);
    for (QLabel *label : {m_title, m_text, m_status}) {
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    auto *column = new QVBoxLayout;
    column->setSpacing(16);
    column->addStretch(1);
    column->addWidget(m_title);
    column->addWidget(m_text);
    column->addWidget(m_status);
    column->addWidget(m_button, 0, Qt::AlignLeft);
    column->addStretch(2);
    auto *outer = new QHBoxLayout(this);
    outer->addStretch(1);
    outer->addLayout(column, 3);
    outer->addStretch(1);
    connect(m_button, &QPushButton::clicked, this, &NoticePage::buttonClicked);
}

// Also clears the status, so a status meant for the new notice has to be set after this call.
void NoticePage::setNotice(const QString &title, const QString &text, const QString &button)
{
    m_title->setText(title);
    m_text->setText(text);
    m_button->setText(button);
    setStatus(QString());
}

// An empty status hides the label, so the layout keeps neither a blank line nor its spacing
// between text and button.
void NoticePage::setStatus(const QString &status)
{
    m_status->setText(status);
    m_status->setVisible(!status.isEmpty());
}

QString NoticePage::title() const
{
    return m_title->text();
}

QString NoticePage::text() const
{
    return m_text->text();
}

QString NoticePage::status() const
{
    return m_status->text();
}

} // namespace shell
