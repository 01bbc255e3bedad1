#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;

// Builds or edits an ODBC connection string: driver, server, port, database,
// user and password, and any further items as written. Items it does not
// know are kept as they were.
class TConnectionStringDialog : public QDialog {
public:
    explicit TConnectionStringDialog(QWidget *aParent = nullptr);

    void SetDrivers(const QStringList &aDrivers);
    void SetConnectionString(const QString &aConnectionString);
    QString ConnectionString() const;

private:
    QComboBox *fDriver;
    QLineEdit *fServer;
    QSpinBox *fPort;
    QLineEdit *fDatabase;
    QLineEdit *fUser;
    QLineEdit *fPassword;
    QPlainTextEdit *fExtra;
};
