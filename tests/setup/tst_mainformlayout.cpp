// SPDX-License-Identifier: Apache-2.0
#include "setup/MainForm.h"

#include "SetupTestUtil.h"

#include <QCheckBox>
#include <QFontInfo>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

// Checks how the setup dialog looks: the place, class and caption of its controls, the window's
// frame and font, the link labels' colours and the button glyphs. The table-driven tests use the
// data tag as the object name of the control to look up, so renaming a row changes what is tested.
// Each test builds its own dialog on the same empty folder, and no test saves, so they can run in
// any order. Tests that depend on drawing show the dialog and wait for it first, while the others
// read properties from a dialog that is never shown.
class TestMainFormLayout : public QObject
{
    Q_OBJECT

private slots:
    void controls_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QRect>("place");
        QTest::addColumn<QString>("caption");
        const QString panel = QStringLiteral("Panel1");
        const QString form = QStringLiteral("Main_Form");
        // Takes plain char pointers to keep the table short. Captions go through fromUtf8 because
        // they hold Chinese text, which fromLatin1 would garble.
        auto row = [](const char *name, const char *kind, const QString &parent, QRect place,
                      const char *caption) {
            QTest::newRow(name) << QString::fromLatin1(kind) << parent << place
                                << QString::fromUtf8(caption);
        };
        row("Panel1", "QFrame", form, {8, 8, 297, 185}, "");
        row("Label1", "QLabel", panel, {11, 6, 102, 12}, "商务服务器IP/名称");
        row("EdtServerName", "QLineEdit", panel, {123, 6, 121, 20}, "");
        row("Label5", "QLabel", panel, {11, 35, 96, 12}, "保险服务器IP地址");
        row("Insurance_Edt", "QLineEdit", panel, {123, 32, 121, 20}, "");
        row("Label2", "QLabel", panel, {11, 62, 72, 12}, "数据库用户名");
        row("EdtUserName", "QLineEdit", panel, {123, 59, 121, 20}, "");
        row("Label3", "QLabel", panel, {11, 94, 84, 12}, "数据库用户密码");
        row("EdtUserPassword", "QLineEdit", panel, {123, 90, 121, 20}, "");
        row("Label6", "QLabel", panel, {11, 123, 84, 12}, "理赔数据库名称");
        row("Lp_Edit", "QLineEdit", panel, {123, 115, 121, 20}, "");
        row("CheckBox1", "QCheckBox", panel, {9, 144, 112, 17}, "测试数据库连接");
        // A link label's height is what its font needs (see underlineShown): 0 here.
        row("Label8", "setup::LinkLabel", panel, {152, 146, 72, 0}, "测试保险连接");
        row("Label9", "setup::LinkLabel", panel, {240, 147, 48, 0}, "正常图例");
        row("BtnTest", "QPushButton", form, {32, 200, 75, 25}, "测试");
        row("BtnOK", "QPushButton", form, {128, 200, 75, 25}, "确定");
        row("BtnCancel", "QPushButton", form, {216, 200, 75, 25}, "取消");
    }
    void controls()
    {
        QFETCH(QString, kind);
        QFETCH(QString, parent);
        QFETCH(QRect, place);
        QFETCH(QString, caption);
        setup::TMain_Form dialog(m_folder.folder());
        auto *widget = dialog.findChild<QWidget *>(QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(widget);
        // The class name is compared exactly, so a plain QLabel in place of setup::LinkLabel fails
        // here, although a cast to QLabel would accept both.
        QCOMPARE(QString::fromLatin1(widget->metaObject()->className()), kind);
        QCOMPARE(widget->parentWidget()->objectName(), parent);
        // Height 0 in the table marks a control whose height depends on the font. Its corner and
        // width must still match exactly, but its height only has to hold one line of text.
        // Label8, for example, must sit at 152,146 and be 72 wide.
        if (place.height() == 0) {
            QCOMPARE(widget->pos(), place.topLeft());
            QCOMPARE(widget->width(), place.width());
            QVERIFY(widget->height() >= QFontMetrics(widget->font()).height());
        } else {
            QCOMPARE(widget->geometry(), place);
        }
        // Line edits and the frame match neither cast, so the empty caption in their rows is not
        // compared with anything.
        if (auto *label = qobject_cast<QLabel *>(widget))
            QCOMPARE(label->text(), caption);
        else if (auto *button = qobject_cast<QAbstractButton *>(widget))
            QCOMPARE(button->text(), caption);
    }

    void window()
    {
        setup::TMain_Form dialog(m_folder.folder());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("设置数据库服务器"));
        QCOMPARE(dialog.size(), QSize(320, 240));
        // Equal minimum and maximum sizes are what stop the user from resizing the window.
        QCOMPARE(dialog.minimumSize(), QSize(320, 240));
        QCOMPARE(dialog.maximumSize(), QSize(320, 240));
        const Qt::WindowFlags flags = dialog.windowFlags();
        QVERIFY(flags & Qt::WindowTitleHint);
        // The mask is non-zero if even one of these hints is set, so the negation demands that all
        // of them are absent.
        QVERIFY(!(flags & (Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                           Qt::WindowMinMaxButtonsHint | Qt::WindowContextHelpButtonHint)));
        const QRect screen = dialog.screen()->availableGeometry();
        // QRect::center() works in whole pixels and rounds, so two centred rectangles can differ
        // by one. A 320-pixel-wide window at x = 0 has its centre at 159, not 160.
        QVERIFY(qAbs(dialog.geometry().center().x() - screen.center().x()) <= 1);
        QVERIFY(qAbs(dialog.geometry().center().y() - screen.center().y()) <= 1);
        const QFont font = dialog.font();
        QCOMPARE(font.pointSize(), 9);
        // value(0) gives an empty string when the list is empty, so a missing family fails the
        // comparison instead of reading past the end.
        QCOMPARE(font.families().value(0), QStringLiteral("宋体"));
        QVERIFY(font.families().contains(QStringLiteral("Noto Serif CJK SC")));
        // One of the named faces is found here, so the captions are drawn in a Song face.
        QVERIFY2(font.families().contains(QFontInfo(font).family()),
                 qPrintable(QFontInfo(font).family()));
    }

    void edits()
    {
        setup::TMain_Form dialog(m_folder.folder());
        auto *password = setuptest::control<QLineEdit>(&dialog, "EdtUserPassword");
        password->setText(QStringLiteral("s3cr t"));
        // Six characters give six stars: the blank inside the password is masked like the rest.
        QCOMPARE(password->displayText(), QStringLiteral("******"));
        auto *lp = setuptest::control<QLineEdit>(&dialog, "Lp_Edit");
        QVERIFY(!lp->isEnabled());
        QVERIFY(lp->isReadOnly());
        QVERIFY(!setuptest::control<QCheckBox>(&dialog, "CheckBox1")->isChecked());
    }

    void links_data()
    {
        QTest::addColumn<QColor>("colour");
        QTest::newRow("Label8") << QColor(Qt::blue);
        QTest::newRow("Label9") << QColor(Qt::red);
    }
    void links()
    {
        QFETCH(QColor, colour);
        setup::TMain_Form dialog(m_folder.folder());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto *label = setuptest::control<QLabel>(&dialog, QTest::currentDataTag());
        QVERIFY(label->font().underline());
        QCOMPARE(label->font().pointSize(), 9);
        // The colour as drawn: the darkest pixel of the caption.
        const QImage image = label->grab().toImage();
        // Starting from white with a strict comparison, only darker pixels replace it. Smoothed
        // glyph edges blend towards the light background and are lighter than the pen, so the pure
        // colour remains: blue and red both have lightness 127, against 255 for white.
        QColor darkest(Qt::white);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.lightness() < darkest.lightness())
                    darkest = c;
            }
        QCOMPARE(darkest, colour);
    }

    // The dialog as the X screen shows it, in the face fontconfig gives it: under the glyphs,
    // a row of the label's colour runs across most of the text.
    void underlineShown_data() { links_data(); }
    void underlineShown()
    {
        QFETCH(QColor, colour);
        const auto dialog = setuptest::showDialog(m_folder);
        auto *label = setuptest::control<QLabel>(dialog.get(), QTest::currentDataTag());
        // Grabs from the screen, not from the widget, so clipping by the label or the dialog shows
        // up as well. Label coordinates are used directly as image pixels, which relies on a scale
        // factor of 1.
        const QImage shown = dialog->screen()->grabWindow(dialog->winId()).toImage();
        const QFontMetrics metrics(label->font());
        const QPoint origin = label->mapTo(dialog.get(), QPoint(0, 0));
        const int textWidth = metrics.horizontalAdvance(label->text());
        // Sums the differences of the three channels, to allow for smoothing. Against pure blue, a
        // pixel of 40,40,255 differs by 80 and counts, while 60,60,255 differs by 120 and does
        // not.
        auto ofColour = [&](QColor c) {
            return qAbs(c.red() - colour.red()) + qAbs(c.green() - colour.green()) +
                       qAbs(c.blue() - colour.blue()) <
                   96;
        };
        int inkRows = 0;
        int lowestRowWidth = 0;
        // From the label's top to well below it, in case something is drawn outside it.
        for (int y = origin.y(); y < origin.y() + 2 * metrics.height(); ++y) {
            int width = 0;
            for (int x = origin.x(); x < origin.x() + textWidth; ++x)
                width += ofColour(shown.pixelColor(x, y)) ? 1 : 0;
            if (width > 0) {
                ++inkRows;
                // Overwritten by each inked row going down, so after the loop it holds the width
                // of the lowest one, which should be the underline.
                lowestRowWidth = width;
            }
        }
        // An underline alone would give only a row or two, so six rows show that the glyphs were
        // drawn too.
        QVERIFY2(inkRows >= 6, qPrintable(QString::number(inkRows)));
        // Whole-number arithmetic: a text 72 pixels wide needs 72 * 8 / 10 = 57 coloured pixels in
        // its lowest row. Glyph bottoms alone leave gaps and would not reach that.
        QVERIFY2(lowestRowWidth >= textWidth * 8 / 10,
                 qPrintable(QStringLiteral("%1 of %2").arg(lowestRowWidth).arg(textWidth)));
    }

    void glyphs_data()
    {
        QTest::addColumn<QString>("normal");
        QTest::addColumn<QString>("disabled");
        QTest::newRow("BtnTest") << ":/setup/glyphs/retry.svg"
                                 << "";
        QTest::newRow("BtnOK") << ":/setup/glyphs/ok.svg"
                               << ":/setup/glyphs/ok-disabled.svg";
        QTest::newRow("BtnCancel") << ":/setup/glyphs/cancel.svg"
                                   << "";
    }
    void glyphs()
    {
        QFETCH(QString, normal);
        QFETCH(QString, disabled);
        setup::TMain_Form dialog(m_folder.folder());
        auto *button = setuptest::control<QPushButton>(&dialog, QTest::currentDataTag());
        // A QPushButton inside a QDialog is auto-default unless told otherwise, and Enter would
        // then press it instead of moving the focus.
        QVERIFY(!button->autoDefault());
        const QSize size(16, 16);
        const QImage shown = button->icon().pixmap(size).toImage();
        // With a missing resource both images could be null and still compare equal, so this has
        // to come before the comparison.
        QVERIFY(!shown.isNull());
        QCOMPARE(shown, QIcon(normal).pixmap(size).toImage());
        if (!disabled.isEmpty()) {
            QCOMPARE(button->icon().pixmap(size, QIcon::Disabled).toImage(),
                     QIcon(disabled).pixmap(size).toImage());
            // Without this, a button showing the disabled picture in both states would pass the
            // check above.
            QVERIFY(shown != QIcon(disabled).pixmap(size).toImage());
        }
    }

private:
    testsupport::TempFolder m_folder;
};

QTEST_MAIN(TestMainFormLayout)
#include "tst_mainformlayout.moc"
