/*
 * Edits an ODBC connection string through separate fields. SetConnectionString splits the text,
 * fills each field through ConnectionValue with that field's key list, and puts every item with an
 * unknown key into the extra box. ConnectionString writes the fields back under one fixed key
 * each, skips the empty ones, and appends the extra lines item by item. A key read under another
 * spelling, such as Host or Initial Catalog, is written back as Server or Database.
 */
#include "sources/connection_string_dialog.h"

#include "common/ok_cancel_buttons.h"
#include "database/connection_string.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// An item whose key is in any list, in any letter case, goes to a field and not to the extra
// lines; ConnectionString writes the first spelling of each list.
const QStringList kDriverKeys{QStringLiteral("Driver")};
const QStringList kServerKeys{QStringLiteral("Server"), QStringLiteral("Host"),
                              QStringLiteral("Data Source")};
const QStringList kPortKeys{QStringLiteral("Port")};
const QStringList kDatabaseKeys{QStringLiteral("Database"), QStringLiteral("DB"),
                                QStringLiteral("Initial Catalog")};
const QStringList kUserKeys{QStringLiteral("UID"), QStringLiteral("User ID"), QStringLiteral("User")};
const QStringList kPasswordKeys{QStringLiteral("PWD"), QStringLiteral("Password")};

// Values with characters that end or open an item go in braces.
QString Item(const QString &aKey, const QString &aValue) {
    static const QString special = QStringLiteral(";{}=");
    // A value is braced when it starts or ends with white space or holds any of ; { } =. Example:
    // the password a;b is written through OdbcBraced, while ab is written as it is.
    bool braced = aValue != aValue.trimmed();
    for (QChar c : aValue)
        braced = braced || special.contains(c);
    return aKey + u'=' + (braced ? OdbcBraced(aValue) : aValue);
}

} // namespace

TConnectionStringDialog::TConnectionStringDialog(QWidget *aParent)
    : QDialog(aParent), fDriver(new QComboBox(this)), fServer(new QLineEdit(this)), fPort(new QSpinBox(this)),
      fDatabase(new QLineEdit(this)), fUser(new QLineEdit(this)), fPassword(new QLineEdit(this)),
      fExtra(new QPlainTextEdit(this)) {
    setWindowTitle(QStringLiteral("Verbindungszeichenfolge"));
    fDriver->setEditable(true);
    fDriver->setObjectName(QStringLiteral("comboDriver"));
    fServer->setObjectName(QStringLiteral("editServer"));
    fPort->setObjectName(QStringLiteral("editPort"));
    // 0 shows as Standard and writes no Port item.
    fPort->setRange(0, 65535);
    fPort->setSpecialValueText(QStringLiteral("Standard"));
    fDatabase->setObjectName(QStringLiteral("editDatabase"));
    fUser->setObjectName(QStringLiteral("editUser"));
    fPassword->setObjectName(QStringLiteral("editPassword"));
    fPassword->setEchoMode(QLineEdit::Password);
    fExtra->setObjectName(QStringLiteral("editExtra"));
    fExtra->setPlaceholderText(QStringLiteral("Schlüssel=Wert, eine Angabe je Zeile"));
    fExtra->setTabChangesFocus(true);
    fExtra->setMaximumHeight(fExtra->fontMetrics().lineSpacing() * 5);
    fServer->setMinimumWidth(280);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("ODBC-Treiber:"), fDriver);
    form->addRow(QStringLiteral("Server:"), fServer);
    form->addRow(QStringLiteral("Port:"), fPort);
    form->addRow(QStringLiteral("Datenbank:"), fDatabase);
    form->addRow(QStringLiteral("Benutzername:"), fUser);
    form->addRow(QStringLiteral("Passwort:"), fPassword);
    form->addRow(QStringLiteral("Weitere Angaben:"), fExtra);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(OkCancelButtons(*this));
    // The driver's edit came last into the focus chain: Shift+Tab from "OK" jumped to the driver.
    QWidget::setTabOrder(fDriver, fDriver->lineEdit());
}

void TConnectionStringDialog::SetDrivers(const QStringList &aDrivers) {
    // The text is read before clear() and set again after it, so a typed driver stays even when it
    // is not among aDrivers.
    const QString current = fDriver->currentText();
    fDriver->clear();
    fDriver->addItems(aDrivers);
    fDriver->setCurrentText(current);
}

void TConnectionStringDialog::SetConnectionString(const QString &aConnectionString) {
    const std::vector<TConnectionItem> items = SplitConnectionString(aConnectionString);
    fDriver->setCurrentText(ConnectionValue(items, kDriverKeys));
    fServer->setText(ConnectionValue(items, kServerKeys));
    // A missing or non-numeric port gives 0 from toInt, shown as Standard; the spin box's range
    // clamps values outside 0 to 65535.
    fPort->setValue(ConnectionValue(items, kPortKeys).toInt());
    fDatabase->setText(ConnectionValue(items, kDatabaseKeys));
    fUser->setText(ConnectionValue(items, kUserKeys));
    fPassword->setText(ConnectionValue(items, kPasswordKeys));
    QStringList extra;
    for (const TConnectionItem &item : items) {
        // Unknown items keep their own text, one item per line of the extra box.
        const bool known = kDriverKeys.contains(item.Key, Qt::CaseInsensitive) ||
                           kServerKeys.contains(item.Key, Qt::CaseInsensitive) ||
                           kPortKeys.contains(item.Key, Qt::CaseInsensitive) ||
                           kDatabaseKeys.contains(item.Key, Qt::CaseInsensitive) ||
                           kUserKeys.contains(item.Key, Qt::CaseInsensitive) ||
                           kPasswordKeys.contains(item.Key, Qt::CaseInsensitive);
        if (!known)
            extra << item.Text;
    }
    fExtra->setPlainText(extra.join(u'\n'));
}

QString TConnectionStringDialog::ConnectionString() const {
    QStringList items;
    // Empty fields write nothing. User and password are not trimmed, so blanks around them stay
    // and make Item brace the value.
    const auto add = [&items](const char *aKey, const QString &aValue) {
        if (!aValue.isEmpty())
            items << Item(QLatin1String(aKey), aValue);
    };
    // Driver names usually hold blanks: written in braces as drivers expect.
    if (const QString driver = fDriver->currentText().trimmed(); !driver.isEmpty())
        items << QStringLiteral("Driver=") + OdbcBraced(driver);
    add("Server", fServer->text().trimmed());
    if (fPort->value() > 0)
        add("Port", QString::number(fPort->value()));
    add("Database", fDatabase->text().trimmed());
    add("UID", fUser->text());
    add("PWD", fPassword->text());
    // Each extra line is split again, so one line holding several items adds each of them; empty
    // lines are dropped.
    for (const QString &line : fExtra->toPlainText().split(u'\n', Qt::SkipEmptyParts))
        for (const TConnectionItem &item : SplitConnectionString(line))
            items << item.Text;
    // With every field empty and no extra lines, the result is an empty string.
    return items.join(u';');
}
