#pragma once

// Header lists as German address programs export them (CRM, ERP, web shop,
// club and newsletter tools, firm directories, databases), each column with
// what it holds, drawn in the spellings those programs and their users write,
// and lists of staff, tenants or invoices with every owner's number beside
// every spelling of the house number. Seeded: the same lists on every run.

#include <QString>
#include <QStringList>

#include <vector>

// What a column holds and which proposals fit it.
struct TColumnKind {
    const char *fKind;   // "Hausnummer", "Kundennummer", ...
    const char *fTarget; // the target it should get; nullptr: none
    const char *fAlso;   // a further target that is no fault; nullptr: none
};

struct THeaderColumn {
    QString fName;
    const TColumnKind *fKind;
};

struct THeaderList {
    const char *fFamily; // "CRM", "ERP", "Shop", "Verein", "Newsletter", "Adressbuch", "Firmen",
                         // "Verzeichnis", "Datenbank"; "Nummern" for the owners' numbers
    std::vector<THeaderColumn> fColumns;

    QStringList Names() const;
};

// aPerFamily lists of each drawn family, then the owners' numbers.
std::vector<THeaderList> ExportHeaderLists(int aPerFamily);

// How the proposals (one target key per column, empty for none) fit a list.
struct TProposalScore {
    int fRight = 0;       // columns that got their own target
    int fWrong = 0;       // columns that got a target that is not theirs
    int fHouseNumber = 0; // of those, columns that got the house number
};

TProposalScore ScoreProposals(const THeaderList &aList, const QStringList &aProposed);
