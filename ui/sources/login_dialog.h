#pragma once

#include <QDialog>

class QLineEdit;

// Asks for the user name and password of a database login.
class TLoginDialog : public QDialog {
public:
    explicit TLoginDialog(QWidget *aParent = nullptr);

    void SetCaption(const QString &aCaption) { setWindowTitle(aCaption); }
    QString User() const;
    void SetUser(const QString &aUser);
    QString Password() const;

private:
    QLineEdit *fUser;
    QLineEdit *fPassword;
};
