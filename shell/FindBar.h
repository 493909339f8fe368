// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QWebEngineFindTextResult;
class QWebEngineView;

namespace shell {

// The bar under the page that Ctrl+F opens: the text is searched as it is typed, Enter goes
// to the next match, Shift+Enter to the previous one, Esc closes the bar.
class FindBar : public QWidget
{
    Q_OBJECT
public:
    explicit FindBar(QWebEngineView *view, QWidget *parent = nullptr);

    // Shows the bar with its text selected, ready to type over.
    void open();
    // Hides the bar, clears the page's highlights and gives the page back the focus.
    void dismiss();
    void find(bool backward);

    QLineEdit *field() const { return m_field; }
    // What the bar says of the last search: "第 1 项，共 3 项", "无匹配结果", or nothing.
    QString status() const;

signals:
    void searched();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showResult(const QWebEngineFindTextResult &result);

    QWebEngineView *const m_view;
    QLineEdit *const m_field;
    QLabel *const m_status;
};

} // namespace shell
