// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QLabel>

namespace setup {

// A label that acts as a link: a left click on it emits clicked(). It keeps the place and
// width it is given and takes the height its font needs for the text and its underline.
class LinkLabel : public QLabel
{
    Q_OBJECT
public:
    explicit LinkLabel(QWidget *parent = nullptr);

signals:
    void clicked();

protected:
    void changeEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void fitHeight();
};

} // namespace setup
