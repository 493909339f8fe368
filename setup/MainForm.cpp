// SPDX-License-Identifier: Apache-2.0
#include "MainForm.h"

#include "ConnectionTest.h"
#include "Example.h"
#include "ReaderPolicy.h"
#include "SetupSettings.h"
#include "Texts.h"
#include "WebPage.h"
#include "ui_MainForm.h"

#include "common/HttpAddress.h"
#include "common/IniFile.h"
#include "common/Messages.h"
#include "common/ServerSettings.h"
#include "gui/MessageBox.h"

#include <QKeyEvent>
#include <QMessageBox>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTimer>
#include <QUrl>

#include <limits>

namespace setup {

namespace {
// Gives an edit a tooltip with its text only when the text is wider than the visible room. With
// 104 pixels of contents and no text margins 100 remain: a text of 100 pixels gets no tooltip, one
// of 101 does.
void showWholeValue(QLineEdit *edit)
{
    // What QLineEdit itself leaves for the text: its frame and a margin of 2 on each side.
    QStyleOptionFrame option;
    option.initFrom(edit);
    const QRect room = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
    const int width = room.width() - 4 - edit->textMargins().left() - edit->textMargins().right();
    const bool cut = edit->fontMetrics().horizontalAdvance(edit->text()) > width;
    // The empty string takes away the tooltip of an earlier, longer value.
    edit->setToolTip(cut ? edit->text() : QString());
}

// The usual limit of an edit. Text beyond it is refused on saving, never saved cut.
constexpr int kMaxEntryLength = 32767;
} // namespace

// The object's address in FConnectionName keeps two forms alive at once from sharing one database
// connection, as Qt registers connections by name for the whole program.
TMain_Form::TMain_Form(const QString &appPath, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      FUi(std::make_unique<Ui::TMain_Form>()), FAppPath(appPath),
      FConfigFile(common::configFilePath(appPath)),
      FConnectionName(QStringLiteral("ADOConnection1-%1").arg(quintptr(this)))
{
    FUi->setupUi(this);
    QFont face = font();
    face.setFamilies({QStringLiteral("宋体"), QStringLiteral("AR PL UMing CN"),
                      QStringLiteral("Noto Serif CJK SC")});
    setFont(face);
    // A label with a style sheet keeps the faces it had when it was polished.
    for (LinkLabel *link : findChildren<LinkLabel *>()) {
        // Only the families are replaced in a copy of the link's own font, so its size and
        // underline stay. The font change also makes LinkLabel fit its height to the new face.
        QFont linkFace = link->font();
        linkFace.setFamilies(face.families());
        link->setFont(linkFace);
    }
    // The size is fixed before the move, as rect() must already be the final one for centring. On
    // a free area of 1920 x 1080 at the origin the centres are (959, 539) and (159, 119), which
    // puts the corner at (800, 420).
    setFixedSize(320, 240);
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());

    // Key preview: the dialog sees Enter and Esc before any of its controls.
    installEventFilter(this);
    // The focused control receives a key before the dialog does, so a filter on the dialog alone
    // would come too late. Only controls that exist now are covered; one added later needs its own
    // filter.
    for (QWidget *child : findChildren<QWidget *>())
        child->installEventFilter(this);
    // An edit would silently cut longer text, loaded or pasted, at its limit.
    for (QLineEdit *edit : findChildren<QLineEdit *>()) {
        edit->setMaxLength(std::numeric_limits<int>::max());
        // The dialog's size is fixed, and a value wider than its field, such as a database's
        // name in the greyed field, is given whole in a tooltip; never the password.
        if (edit->echoMode() == QLineEdit::Normal)
            connect(edit, &QLineEdit::textChanged, edit, [edit] { showWholeValue(edit); });
    }

    connect(FUi->BtnOK, &QPushButton::clicked, this, &TMain_Form::BtnOKClick);
    connect(FUi->BtnCancel, &QPushButton::clicked, this, &TMain_Form::BtnCancelClick);
    connect(FUi->BtnTest, &QPushButton::clicked, this, &TMain_Form::BtnTestClick);
    connect(FUi->Label8, &LinkLabel::clicked, this, &TMain_Form::Label8Click);
    connect(FUi->Label9, &LinkLabel::clicked, this, &TMain_Form::Label9Click);
}

TMain_Form::~TMain_Form()
{
    // Removes the connection that BtnTestClick left registered; without a test there is none and
    // nothing happens.
    ConnectionTest::release(FConnectionName);
}

void TMain_Form::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, as when a minimised window is restored.
    // Filling the fields again then would overwrite what has been typed.
    if (!event->spontaneous())
        FormShow();
}

void TMain_Form::FormShow()
{
    common::IniFile ini(FConfigFile);
    QString error;
    if (!ini.load(&error)) {
        // The defaults are shown; saving will refuse the same file with its own message.
        QTimer::singleShot(0, this, [this, error] {
            gui::showMessage(common::messages::configUnreadable(error), QMessageBox::Critical,
                             this);
        });
    }
    const common::ServerSettings s = common::readServerSettings(ini, readerPolicy());
    FUi->EdtServerName->setText(s.ServerName);
    FUi->EdtUserName->setText(s.UserName);
    FUi->EdtUserPassword->setText(s.UserPassword);
    FUi->Lp_Edit->setText(s.DataBase);
    FUi->Insurance_Edt->setText(s.InsuranceIP);
    // These two have no field in the dialog: FComID is kept for the web address in Label8Click,
    // FEncrypt for the login test.
    FComID = s.ComID;
    FEncrypt = s.Encrypt;
    // Show every entry from its start, as a long database name would otherwise scroll.
    for (QLineEdit *edit : findChildren<QLineEdit *>())
        edit->setCursorPosition(0);
    FUi->EdtServerName->setFocus();
}

// Returning true swallows the key, so neither the control nor QDialog sees it; other keys go on as
// usual. The window() check leaves alone widgets that belong to a window of their own.
bool TMain_Form::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QWidget *>(watched)->window() == this)
        return FormKeyPress(static_cast<QKeyEvent *>(event)->key());
    return QDialog::eventFilter(watched, event);
}

bool TMain_Form::FormKeyPress(int key)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Enter acts like Tab, on a focused button too: it moves on and does not press the button,
        // nor the dialog's default one.
        focusNextChild();
        return true;
    }
    if (key == Qt::Key_Escape) {
        // Going through the button makes Esc and a mouse click take the same path.
        FUi->BtnCancel->click();
        return true;
    }
    return false;
}

// Fills FServerName, FUserName and FUserPassword even when it returns false, so callers use them
// only after true. An empty user name passes here: the test accepts it, and BtnOKClick refuses it
// itself.
bool TMain_Form::takeEntries()
{
    FServerName = trimEntry(FUi->EdtServerName->text());
    FUserName = trimEntry(FUi->EdtUserName->text());
    FUserPassword = trimEntry(FUi->EdtUserPassword->text());
    if (FServerName.isEmpty() || FServerName == QLatin1String(".")) {
        gui::showMessage(FServerName.isEmpty() ? texts::enterServerName()
                                               : texts::dotIsNoServerName(),
                         QMessageBox::NoIcon, this);
        FUi->EdtServerName->setFocus();
        return false;
    }
    // The && stops at the first bad entry, so one message is shown and the focus stays on that
    // field.
    return checkEntry(FServerName, FUi->EdtServerName, FUi->Label1) &&
           checkEntry(FUserName, FUi->EdtUserName, FUi->Label2) &&
           checkEntry(FUserPassword, FUi->EdtUserPassword, FUi->Label3);
}

// Expects a trimmed value: trimEntry has already dropped line breaks at the ends, so "ab\n"
// arrives as "ab" and passes, while "a\nb" is refused. The length counts UTF-16 units: 32767 pass,
// 32768 do not.
bool TMain_Form::checkEntry(const QString &value, QLineEdit *edit, const QLabel *label)
{
    QString problem;
    if (value.contains(QLatin1Char('\r')) || value.contains(QLatin1Char('\n')) ||
        value.contains(QChar(0)))
        problem = texts::entryHoldsLineBreak(label->text());
    else if (value.size() > kMaxEntryLength)
        problem = texts::entryTooLong(label->text(), kMaxEntryLength);
    else
        return true;
    gui::showMessage(problem, QMessageBox::NoIcon, this);
    edit->setFocus();
    return false;
}

// Nothing is written until every entry has passed; each refusal leaves the dialog open with the
// focus on the field concerned. The database name may be empty, as only its line breaks and length
// are checked.
void TMain_Form::BtnOKClick()
{
    if (!takeEntries())
        return;
    if (FUserName.isEmpty()) {
        gui::showMessage(texts::enterUserName(), QMessageBox::NoIcon, this);
        FUi->EdtUserName->setFocus();
        return;
    }
    const QString insuranceIP = trimEntry(FUi->Insurance_Edt->text());
    if (insuranceIP.isEmpty()) {
        gui::showMessage(texts::enterInsuranceIP(), QMessageBox::NoIcon, this);
        FUi->Insurance_Edt->setFocus();
        return;
    }
    const QString lpDataBase = trimEntry(FUi->Lp_Edit->text());
    if (!checkEntry(insuranceIP, FUi->Insurance_Edt, FUi->Label5) ||
        !checkEntry(lpDataBase, FUi->Lp_Edit, FUi->Label6))
        return;

    QString error;
    // False can also mean that config.ini was written and only the machine-wide store failed; the
    // error text then says so. The dialog stays open, and pressing OK again repeats both writes.
    if (!saveSetupEntries(FConfigFile,
                          {FServerName, FUserName, FUserPassword, lpDataBase, insuranceIP},
                          &error)) {
        showWriteError(error);
        return;
    }
    accept();
}

void TMain_Form::showWriteError(const QString &error)
{
    QMessageBox box(QMessageBox::Critical, texts::writeFailedTitle(), texts::writeFailed(error),
                    QMessageBox::Ok, this);
    gui::execMessageBox(box);
}

void TMain_Form::BtnCancelClick()
{
    reject();
}

// Tests the entries as they stand in the fields, saved or not.
void TMain_Form::BtnTestClick()
{
    if (!takeEntries())
        return;
    // Without the tick the login goes to Master, so it does not depend on the course's own
    // database being there.
    const QString catalog =
        FUi->CheckBox1->isChecked() ? trimEntry(FUi->Lp_Edit->text()) : QStringLiteral("Master");
    QString why;
    // The dialog stays usable while the test runs, but one test at a time.
    const bool hadFocus = FUi->BtnTest->hasFocus();
    // ConnectionTest::run handles events while it waits, so a second click could otherwise start
    // another test on the same connection name.
    FUi->BtnTest->setEnabled(false);
    const bool connected = ConnectionTest::run(
        FConnectionName, {FServerName, FUserName, FUserPassword, catalog}, FEncrypt, &why);
    // Enabled before setFocus(), as a disabled widget cannot take the focus.
    FUi->BtnTest->setEnabled(true);
    if (hadFocus)
        FUi->BtnTest->setFocus();
    // Closed meanwhile: nobody is there to be told.
    if (!isVisible())
        return;
    if (!connected) {
        gui::showMessage(texts::testFailed(why), QMessageBox::Critical, this);
        return;
    }
    gui::showMessage(texts::testSucceeded(), QMessageBox::NoIcon, this);
}

void TMain_Form::Label8Click()
{
    // Uses the address now in the field, even if not saved. When no URL comes of it, the click
    // does nothing.
    const QUrl url = common::httpAddress(trimEntry(FUi->Insurance_Edt->text()), FComID);
    if (url.isEmpty())
        return;
    if (!openWebPage(url))
        gui::showMessage(texts::cannotOpenWebPage(url.toString()), QMessageBox::NoIcon, this);
}

void TMain_Form::Label9Click()
{
    TExample_Form legend(TExample_Form::legendPath());
    // Declared after legend and before exec(), so it lasts as long as the legend is open and goes
    // before the legend does.
    const gui::ModalKeys keys(legend);
    legend.exec();
}

} // namespace setup
