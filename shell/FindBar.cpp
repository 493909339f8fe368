// SPDX-License-Identifier: Apache-2.0
#include "FindBar.h"

#include "Texts.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QWebEngineFindTextResult>
#include <QWebEngineView>

namespace shell {

FindBar::FindBar(QWebEngineView *view, QWidget *parent)
    : QWidget(parent), m_view(view), m_field(new QLineEdit(this)), m_status(new QLabel(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    m_field->setPlaceholderText(texts::findPlaceholder());
    m_field->setClearButtonEnabled(true);
    // The bar has to see Enter and Esc before the line edit handles them; eventFilter() does that.
    m_field->installEventFilter(this);
    layout->addWidget(m_field, 1);
    layout->addWidget(m_status);
    // The bar is the context object of each connection, so the handlers cannot run once it is
    // gone.
    const auto addButton = [this, layout](const QString &text, auto onClick) {
        auto *button = new QToolButton(this);
        button->setText(text);
        connect(button, &QToolButton::clicked, this, onClick);
        layout->addWidget(button);
    };
    addButton(texts::findPrevious(), [this] { find(true); });
    addButton(texts::findNext(), [this] { find(false); });
    addButton(texts::close(), [this] { dismiss(); });
    // Each edit searches forward. Emptying the field lands in the empty branch of find(), which
    // removes the highlights.
    connect(m_field, &QLineEdit::textChanged, this, [this] { find(false); });
    hide();
}

// The text of the previous search is kept and selected, and no search is started here: Enter
// repeats the old one, typing replaces it.
void FindBar::open()
{
    show();
    m_field->selectAll();
    m_field->setFocus(Qt::ShortcutFocusReason);
}

void FindBar::dismiss()
{
    hide();
    m_status->clear();
    // An empty search text makes the page end the search and drop its highlights.
    m_view->page()->findText(QString());
    m_view->setFocus(Qt::OtherFocusReason);
}

// Returns before any result is there: the page answers later through the callback, which passes it
// to showResult(). With an empty field there is no search, so searched is not emitted either.
void FindBar::find(bool backward)
{
    const QString text = m_field->text();
    if (text.isEmpty()) {
        m_status->clear();
        m_view->page()->findText(QString());
        return;
    }
    // The view may be gone by the time the answer comes; the bar goes with it.
    m_view->page()->findText(text,
                             backward ? QWebEnginePage::FindBackward : QWebEnginePage::FindFlags(),
                             [bar = QPointer<FindBar>(this)](const QWebEngineFindTextResult &r) {
                                 if (bar)
                                     bar->showResult(r);
                             });
}

QString FindBar::status() const
{
    return m_status->text();
}

// The active match counts from 1, so the first of three reads as 1 of 3. Without a match the
// position has no meaning and a fixed text stands instead.
void FindBar::showResult(const QWebEngineFindTextResult &result)
{
    m_status->setText(result.numberOfMatches() > 0
                          ? texts::findMatch(result.activeMatch(), result.numberOfMatches())
                          : texts::findNoMatch());
    emit searched();
}

bool FindBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Shift alone decides the direction; Enter with other modifiers, the keypad's
            // included, searches forward.
            find(key->modifiers() & Qt::ShiftModifier);
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            dismiss();
            return true;
        }
    }
    // Other keys go on to the field, so typing and cursor movement work as usual.
    return QWidget::eventFilter(watched, event);
}

} // namespace shell
