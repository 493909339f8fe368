// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QDialog>
#include <QString>

#include <memory>

class QLabel;
class QLineEdit;

namespace setup {

namespace Ui {
class TMain_Form;
}

// The administrator's settings dialog: edits the server entries of config.ini, keeps
// a copy in the machine-wide store, tests the database login and opens the web server.
class TMain_Form : public QDialog
{
    Q_OBJECT
public:
    // appPath: the programs' folder, trailing separator kept; config.ini lies in it.
    explicit TMain_Form(const QString &appPath, QWidget *parent = nullptr);
    ~TMain_Form() override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow();
    bool FormKeyPress(int key);
    void BtnOKClick();
    void BtnCancelClick();
    void BtnTestClick();
    void Label8Click();
    void Label9Click();

    // Takes the trimmed entries and refuses an empty or "." server, as saving and testing do.
    bool takeEntries();
    // A value is one line of config.ini and is never saved cut; label names the field.
    bool checkEntry(const QString &value, QLineEdit *edit, const QLabel *label);
    void showWriteError(const QString &error);

    std::unique_ptr<Ui::TMain_Form> FUi;
    QString FAppPath;
    QString FConfigFile;
    QString FServerName;
    QString FUserName;
    QString FUserPassword;
    QString FComID;
    bool FEncrypt = false;
    const QString FConnectionName;
};

} // namespace setup
