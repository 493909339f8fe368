// SPDX-License-Identifier: Apache-2.0
#include "Example.h"

#include "JpegImage.h"
#include "Texts.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QVBoxLayout>

namespace setup {

namespace {
// The picture as large as the label allows with its proportions kept, centred: a maximised
// window is rarely 1010 x 731's shape.
class FittedPicture : public QLabel
{
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent *) override
    {
        const QPixmap picture = pixmap();
        if (picture.isNull())
            return;
        QRect target(QPoint(), picture.size().scaled(size(), Qt::KeepAspectRatio));
        target.moveCenter(rect().center());
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(target, picture);
    }
};
} // namespace

TExample_Form::TExample_Form(const QString &picturePath, QWidget *parent)
    : QDialog(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("Example_Form"));
    setWindowTitle(texts::legendTitle());
    setSizeGripEnabled(false);

    Image1 = new FittedPicture(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    // Ignored, so the picture's own size does not hold the window at 1010 x 731.
    Image1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    const QImage picture = JpegImage::load(picturePath);
    if (!picture.isNull())
        Image1->setPixmap(QPixmap::fromImage(picture));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Image1);

    // The picture's size decides nothing here, so the normal size is the screen's as well:
    // where no window manager maximises, the window still covers the screen.
    if (const QScreen *screen = this->screen())
        setGeometry(screen->availableGeometry());
    setWindowState(Qt::WindowMaximized);
}

QString TExample_Form::legendPath()
{
    return QStringLiteral(":/setup/legend.jpg");
}

} // namespace setup
