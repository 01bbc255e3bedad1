#pragma once

#include <QDialog>

class QLineEdit;
class UiServices;

// Server, user, password and database of a MySQL source.
class TSQLServerConfigDlg : public QDialog {
    Q_OBJECT

public:
    explicit TSQLServerConfigDlg(QWidget *aParent = nullptr);

    // Fills the edits from the items Source, ID, Password and Catalog;
    // quoted values are read as one.
    void SetOptions(const QString &aConnectionString);
    // "Source=...;ID=...;Password=...;Catalog=...;", each value quoted
    // when it holds ";", a blank or a quote.
    QString GetOptions() const;

    QLineEdit *editServername = nullptr;
    QLineEdit *editUsername = nullptr;
    QLineEdit *editPassword = nullptr;
    QLineEdit *editDatabase = nullptr;
};

// The key list of a MySQL connection, edited in the dialog; empty when cancelled.
QString EditSQLServerConnection(QWidget *aOwner, UiServices &aServices, const QString &aConnectionString);
