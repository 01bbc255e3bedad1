#pragma once

// The address table of a project as an import leaves it, for benchmarks and
// tests that write synthetic addresses straight into an open project.

#include "project/dedup_database.h"
#include "statements/sqlite3_command.h"

#include <QStringList>

#include <memory>

namespace vetak::bench {

// Creates TABLE01 and one import (IMPID 1, pool A, priority 2) of aCount rows
// in the open aProject.
inline void CreateAddressTable(TDedupDatabase &aProject, int aCount) {
    aProject.Execute(QStringLiteral("CREATE TABLE TABLE01(") +
                     TDedupDatabase::Table01FixedColumns().join(u',') + u')');
    aProject.Execute(QStringLiteral("INSERT INTO IMPORTS(IMPID, IMPPROJECTID, IMPTABLEID, IMPTABLENAME, "
                                    "IMPFILENAME, IMPPRIO, IMPRECORDCOUNT, IMPCANCELED) VALUES (1, 0, 'A', "
                                    "'TABLE01', 'FILE: /daten/adressen.csv', 2, %1, 0)")
                         .arg(aCount));
}

// One address row of that import: the id, then salutation, first name, last
// name, company, street, house number, zip code, city, phone and e-mail.
class TAddressWriter {
public:
    explicit TAddressWriter(TDedupDatabase &aProject) : fInsert(aProject.Connection()) {
        fInsert.Prepare(QStringLiteral(
            "INSERT INTO TABLE01(_VT_ID_, _VT_TABLEID_, _VT_PRIO_, _VT_IMPORTID_, _VT_SEXCODE_, "
            "_VT_FIRSTNAME_, "
            "_VT_LASTNAME_, _VT_COMPANY_, _VT_STREET1_, _VT_HNO_, _VT_ZIPCODE_, _VT_LOCATION1_, "
            "_VT_COUNTRY_, "
            "_VT_INTPHONE_, _VT_INTEMAIL_) VALUES (?, 'A', 2, 1, ?, ?, ?, ?, ?, ?, ?, ?, 'DEU', ?, ?)"));
    }
    void Write(qint64 aID, const QStringList &aValues) {
        fInsert.GetParam(0).SetAsInteger(aID);
        for (int i = 0; i < aValues.size(); ++i)
            fInsert.GetParam(i + 1).SetAsString(aValues[i]);
        fInsert.Execute();
    }

private:
    TSQLite3Command fInsert;
};

} // namespace vetak::bench
