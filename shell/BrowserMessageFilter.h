// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

class QKeyEvent;

namespace shell {

// The application-wide filter in front of the browser. Tab, Enter and the editing
// block's Delete and arrows go straight to the page's widget, before shortcuts and
// focus navigation can take them; right clicks on the page never reach it. Backspace
// reaches the page without its text, so that the page hands it back when unused.
class BrowserMessageFilter : public QObject
{
    Q_OBJECT
public:
    explicit BrowserMessageFilter(QWidget *browser, QObject *parent = nullptr);

    bool eventFilter(QObject *watched, QEvent *event) override;

    static bool isForwardedKey(const QKeyEvent &event);

private:
    bool isInsideBrowser(QObject *target) const;
    void deliver(QObject *target, QEvent *event);

    QPointer<QWidget> m_browser;
    QObject *m_delivering = nullptr;
};

} // namespace shell
