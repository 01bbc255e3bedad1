/*
 * Shows one head/member pair from the viewer's dataset and lets the user step through it. In that
 * dataset the head's columns start with K_ and the member's with D_. ComparePair rescores the
 * current record through TPairRescoring and fills the rows from the result; when scoring fails or
 * yields no score, it shows the stored texts instead. ShowContacts then fills and colours phone
 * and e-mail, and ColourPair supplies every row's colours. SetAddresses must come first: every
 * other step reads the current record of fAddresses. Releasing a mark or swapping head and member
 * writes to the database. A swap also rereads the dataset through the refresh callback.
 */
#include "review/show_details_dlg.h"

#include "datasets/sqlite_mem_dataset.h"
#include "project/dedup_database.h"
#include "project/storage_failure.h"
#include "review/pair_colours.h"
#include "shell/busy_state.h"
#include "shell/host.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>
#include <tuple>

namespace {

// The rows of the dialog: label, and whether the row has a similarity edit.
struct TDetailRow {
    const char *label;
    bool similarity;
};
// The position in kRows is the index into fRows, which kFirstAttributeRow, kPhoneRow and kEMailRow
// rely on. Rows without a similarity edit get only two edits, so fEdits[2] is only used for rows
// from Firma on.
const TDetailRow kRows[] = {
    {"Primärschlüssel", false}, {"Speicherort", false}, {"Priorität", false}, {"Firma", true},
    {"Anrede", true},           {"Vorname", true},      {"Nachname", true},   {"Straße", true},
    {"Hausnummer", true},       {"PLZ", true},          {"Ort", true},        {"Land", true},
    {"Telefonnummer", true},    {"E-Mail", true},
};
// The nine attributes occupy indexes 3 to 11, in the same order as the address fields read in
// ShowResult. Phone and e-mail follow at 12 and 13.
constexpr int kFirstAttributeRow = 3; // Firma; the nine attributes follow in the library's order
constexpr int kPhoneRow = 12;
constexpr int kEMailRow = 13;
constexpr const char *kImportKey = "_VT_IMPORTKEY_";

// Reads the library's zero-terminated text; no length is passed.
QString FieldText(const TSimChar *aField) {
    return QString::fromUtf16(aField);
}

} // namespace

TShowDetailsDlg::TShowDetailsDlg(TUiHost &aHost, QWidget *aParent) : QDialog(aParent), fHost(aHost) {
    setWindowTitle(QStringLiteral("Prüfungsergebnis ansehen"));
    auto *layout = new QVBoxLayout(this);
    auto *group = new QGroupBox(QStringLiteral(" Detailansicht  "), this);
    auto *grid = new QGridLayout(group);
    grid->addWidget(new QLabel(QStringLiteral("Erste Adresse (Kopfdublette)"), group), 0, 1);
    fSwap = new QPushButton(QStringLiteral("⇄"), group);
    fSwap->setToolTip(QStringLiteral("Kopf und Nebendublette vertauschen"));
    fSwap->setAccessibleName(fSwap->toolTip());
    fSwap->setFixedWidth(36);
    grid->addWidget(fSwap, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Zweite Adresse"), group), 0, 3);
    grid->addWidget(new QLabel(QStringLiteral(" Vergleichsergebnis "), group), 0, 4);
    // Grid row 0 holds the headers, so kRows[i] lands in grid row i + 1. The enable test below
    // counts in these grid rows.
    int line = 1;
    for (const TDetailRow &detail : kRows) {
        TRow row;
        row.fLabel = QString::fromUtf8(detail.label);
        grid->addWidget(new QLabel(row.fLabel, group), line, 0);
        // Edit index 0 (head) goes to grid column 1, index 1 (member) to column 3, and index 2
        // (similarity) to column 4. Column 2 holds only the swap button in the header row.
        for (int column = 0; column < (detail.similarity ? 3 : 2); ++column) {
            auto *edit = new QLineEdit(group);
            edit->setReadOnly(true);
            // The row's label and the side, where a screen reader would say the group's title.
            static const char *const kSides[] = {" (Adresse 1)", " (Adresse 2)", " (Ähnlichkeit)"};
            edit->setAccessibleName(row.fLabel + QString::fromUtf8(kSides[column]));
            edit->setMinimumWidth(column == 2 ? 60 : 220);
            if (column == 2) {
                edit->setAlignment(Qt::AlignRight);
                edit->setMaximumWidth(80);
            }
            edit->setEnabled(line > 3 || line == 1); // location and priority are disabled
            grid->addWidget(edit, line, column == 0 ? 1 : column == 1 ? 3 : 4);
            row.fEdits[column] = edit;
        }
        fRows.push_back(row);
        ++line;
    }
    grid->addWidget(new QLabel(QStringLiteral("Gesamt"), group), line, 3, Qt::AlignRight);
    fOverall = new QLineEdit(group);
    fOverall->setReadOnly(true);
    fOverall->setAccessibleName(QStringLiteral("Ähnlichkeit gesamt"));
    fOverall->setAlignment(Qt::AlignRight);
    fOverall->setMaximumWidth(80);
    grid->addWidget(fOverall, line, 4);
    layout->addWidget(group);

    auto *bottom = new QHBoxLayout;
    // MoveTo clamps, so "<" on record 1 stays on record 1. Without a dataset these pass 0, and
    // MoveTo returns early.
    const std::tuple<const char *, const char *, std::function<void()>> navigator[] = {
        {"|<", "Erste Dublette", [this] { MoveTo(1); }},
        {"<", "Vorherige Dublette", [this] { MoveTo(fAddresses ? fAddresses->RecNo() - 1 : 0); }},
        {">", "Nächste Dublette", [this] { MoveTo(fAddresses ? fAddresses->RecNo() + 1 : 0); }},
        {">|", "Letzte Dublette", [this] { MoveTo(fAddresses ? fAddresses->RecordCount() : 0); }},
    };
    for (const auto &[caption, name, action] : navigator) {
        auto *button = new QPushButton(QString::fromLatin1(caption), this);
        button->setAccessibleName(QString::fromUtf8(name));
        button->setToolTip(button->accessibleName());
        button->setFixedWidth(40);
        connect(button, &QPushButton::clicked, this, [this, action] { fHost.RunAction(action); });
        bottom->addWidget(button);
    }
    bottom->addStretch(1);
    fNoDub = new QPushButton(QStringLiteral("K&eine Dublette"), this);
    fNoDub->setToolTip(QStringLiteral("Dublettenmarkierung entfernen"));
    auto *close = new QPushButton(QStringLiteral("&Schließen"), this);
    bottom->addWidget(fNoDub);
    bottom->addWidget(close);
    layout->addLayout(bottom);

    connect(fNoDub, &QPushButton::clicked, this, [this] { fHost.RunAction([this] { ReleaseDuplicate(); }); });
    connect(fSwap, &QPushButton::clicked, this,
            [this] { fHost.RunAction([this] { SwapHeadAndDuplicate(); }); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

// Returns null for an unknown label, and also for column 2 of the first three rows.
QLineEdit *TShowDetailsDlg::Edit(const QString &aRowLabel, int aColumn) const {
    for (const TRow &row : fRows)
        if (row.fLabel == aRowLabel)
            return row.fEdits[aColumn];
    return nullptr;
}

// Keeps only a pointer to aAddresses; after a swap it is replaced by whatever aRefresh returns.
// fCompared is false when the first scoring threw, and then no texts have been filled yet.
void TShowDetailsDlg::SetAddresses(TDedupDatabase *aDatabase, TSQLiteMemDataset &aAddresses,
                                   TAddressDeDUBMode aAddressMode, TRefreshPairs aRefresh) {
    fDatabase = aDatabase;
    fAddresses = &aAddresses;
    fAddressMode = aAddressMode;
    fRefresh = std::move(aRefresh);
    fCompared = ComparePair(true);
    UpdateButtons();
}

// Reads the current record; an absent dataset, an empty dataset and an unknown column all give an
// empty string.
QString TShowDetailsDlg::Column(const QString &aName) const {
    if (!fAddresses || fAddresses->IsEmpty())
        return QString();
    const SQLite3Datasets::TField *field = fAddresses->FindField(aName);
    return field ? field->AsString() : QString();
}

// Empty or non-numeric text gives 0, which callers treat as "no pair".
qint64 TShowDetailsDlg::PairID(const char *aColumn) const {
    return Column(QLatin1String(aColumn)).toLongLong();
}

bool TShowDetailsDlg::ComparePair(bool aFirst) {
    // Tells an absent column (nullopt) apart from one present but empty, which Column alone
    // cannot.
    const TPairColumn row = [this](const QString &aName) -> std::optional<QString> {
        if (!fAddresses || fAddresses->IsEmpty() || !fAddresses->FindField(aName))
            return std::nullopt;
        return Column(aName);
    };
    TPairScore score;
    try {
        // Without a database the library file name is empty.
        score = TPairRescoring(fDatabase ? fDatabase->SimLibraryFile() : QString()).Score(row, fAddressMode);
    } catch (const std::exception &error) {
        // The records could not be built (a mode out of range, a priority that is no number).
        fHost.ShowMessageDlg(UserErrorText(error), TMsgDlgType::Error, TMsgDlgButtons::Ok);
        // Only SetAddresses passes true; it then gets false and shows nothing beyond the message.
        if (aFirst)
            return false;
        ShowRawTexts();
        ClearScores();
        ShowContacts();
        fEngineBusy = false;
        return true;
    }
    // Kept for UpdateButtons, which blocks release and swap while the library is in use.
    fEngineBusy = score.EngineBusy;
    if (score.Scored) {
        ShowResult(score);
    } else {
        ShowRawTexts();
        ClearScores();
    }
    ShowContacts();
    return true;
}

// For each side, phone and e-mail come from the view's K_/D_ columns where present. Those missing
// are read from the database for that side's record id. The rows are coloured afterwards.
void TShowDetailsDlg::ShowContacts() {
    // The view holds phone and e-mail only when their passes were chosen; the
    // values are shown all the same, and compared only then.
    const std::pair<int, QString> contacts[] = {{kPhoneRow, QStringLiteral("_VT_INTPHONE_")},
                                                {kEMailRow, QStringLiteral("_VT_INTEMAIL_")}};
    for (int side = 0; side < 2; ++side) {
        const QString prefix = QLatin1String(side == 0 ? "K_" : "D_");
        QStringList missing;
        for (const auto &[index, column] : contacts)
            if (fAddresses && !fAddresses->IsEmpty() && fAddresses->FindField(prefix + column))
                fRows[std::size_t(index)].fEdits[side]->setText(Column(prefix + column));
            else
                missing << column;
        if (missing.isEmpty())
            continue;
        const qint64 id = PairID(side == 0 ? "K__VT_ID_" : "D__VT_ID_");
        // With no database or no id, this makes as many empty strings as there are missing
        // columns, so the edits below are cleared.
        const QStringList stored =
            fDatabase && id > 0 ? fDatabase->AddressTexts(id, missing) : QStringList(missing.size());
        for (const auto &[index, column] : contacts)
            if (const qsizetype at = missing.indexOf(column); at >= 0)
                fRows[std::size_t(index)].fEdits[side]->setText(stored.value(at));
    }
    // The threshold of 100 selects ColourPair's exact rule. With phone keys, for example, equal
    // keys paint green with "1,00", even when the numbers are written differently.
    for (const auto &[index, column] : contacts) {
        TRow &row = fRows[std::size_t(index)];
        if (!fAddresses || fAddresses->IsEmpty() || !fAddresses->FindField(QStringLiteral("K_") + column))
            ShowUncompared(row);
        else if (index == kPhoneRow && fAddresses->FindField(QStringLiteral("K_PHONEKEY")))
            // The phone shows as written; the pass compared the keys.
            ColourizeBy(row, Column(QStringLiteral("K_PHONEKEY")), Column(QStringLiteral("D_PHONEKEY")),
                        100.0f, 50.0f);
        else
            Colourize(row, 100.0f, 50.0f);
    }
}

// Resets the edits to the base colour and clears the similarity text. It is only called for rows
// that have a similarity edit.
void TShowDetailsDlg::ShowUncompared(TRow &aRow) {
    const QColor window = palette().color(QPalette::Base);
    for (QLineEdit *edit : aRow.fEdits) {
        if (!edit)
            continue;
        QPalette colours = edit->palette();
        colours.setColor(QPalette::Base, window);
        edit->setPalette(colours);
    }
    aRow.fEdits[2]->clear();
}

// aAttribute counts from Firma. Index 0 joins the three company columns, skipping blanks, so
// "Müller GmbH", "" and "Werk 2" give "Müller GmbH Werk 2". Indexes 1 to 3 are salutation, first
// and last name; the rest give an empty string.
QString TShowDetailsDlg::StoredText(int aAttribute, int aSide) const {
    const QString prefix = QLatin1String(aSide == 0 ? "K_" : "D_");
    if (aAttribute == 0) {
        QStringList parts;
        for (const char *column : {"_VT_COMPANY1_", "_VT_COMPANY2_", "_VT_COMPANY3_"})
            if (const QString part = Column(prefix + QLatin1String(column)).trimmed(); !part.isEmpty())
                parts << part;
        return parts.join(u' ');
    }
    static const char *const kColumns[] = {"_VT_SEXCODE_", "_VT_FIRSTNAME_", "_VT_LASTNAME_"};
    return aAttribute <= 3 ? Column(prefix + QLatin1String(kColumns[aAttribute - 1])) : QString();
}

// Rows 0 to 2 come from the view and the rescored record. The attribute rows first show the
// library's prepared texts, which the loop below may overwrite.
void TShowDetailsDlg::ShowResult(const TPairScore &aScore) {
    for (int side = 0; side < 2; ++side) {
        const TCompareAddress &record = side == 0 ? aScore.Head : aScore.Member;
        const TSimAddress &address = record.Address;
        // The key the user finds in his own list; the internal id stays inside.
        fRows[0].fEdits[side]->setText(
            Column(QLatin1String(side == 0 ? "K_" : "D_") + QLatin1String(kImportKey)));
        fRows[1].fEdits[side]->setText(record.Table);
        fRows[2].fEdits[side]->setText(QString::number(record.Prio));
        const TSimChar *fields[] = {address.company,   address.title,  address.first_name,
                                    address.last_name, address.street, address.street_nr,
                                    address.zip_code,  address.city,   address.country};
        for (int i = 0; i < 9; ++i)
            fRows[std::size_t(kFirstAttributeRow + i)].fEdits[side]->setText(FieldText(fields[i]));
    }
    // What the mode leaves out shows as stored; it and what the comparison
    // did not use (an empty side, the salutation beside equal names) have no
    // similarity: a 0 there would read as "different".
    const std::array<bool, 9> compared = TPairRescoring::ComparedAttributes(aScore.Member.Mode);
    for (int i = 0; i < 9; ++i) {
        TRow &row = fRows[std::size_t(kFirstAttributeRow + i)];
        if (!compared[std::size_t(i)])
            for (int side = 0; side < 2; ++side)
                row.fEdits[side]->setText(StoredText(i, side));
        if (!aScore.Used[std::size_t(i)]) {
            ShowUncompared(row);
            continue;
        }
        row.fEdits[2]->setText(FormatAttributeSimilarity(aScore.Attributes[std::size_t(i)]));
        // The house number (index 5) uses threshold 0.25, and every other attribute 0.8. So a
        // house-number similarity of 0.3 paints the similarity green, and two differing filled
        // values orange.
        Colourize(row, i == 5 ? 0.25f : 0.8f, aScore.Attributes[std::size_t(i)]);
    }
    fOverall->setText(FormatOverallSimilarity(aScore.Overall));
}

// The index in kColumns is the row index. The null entry is the Firma row, which takes the joined
// company text. The phone and e-mail rows are left to ShowContacts.
void TShowDetailsDlg::ShowRawTexts() {
    static const char *const kColumns[] = {
        kImportKey,      "_VT_TABLEID_", "_VT_PRIO_", nullptr,        "_VT_SEXCODE_",   "_VT_FIRSTNAME_",
        "_VT_LASTNAME_", "_VT_STREET1_", "_VT_HNO_",  "_VT_ZIPCODE_", "_VT_LOCATION1_", "_VT_COUNTRY_"};
    for (std::size_t i = 0; i < std::size(kColumns); ++i)
        for (int side = 0; side < 2; ++side)
            fRows[i].fEdits[side]->setText(
                kColumns[i] ? Column(QLatin1String(side == 0 ? "K_" : "D_") + QLatin1String(kColumns[i]))
                            : StoredText(0, side));
}

// Resets the colours of every row, contacts included, but clears only the attribute similarities
// and the overall value.
void TShowDetailsDlg::ClearScores() {
    const QColor window = palette().color(QPalette::Base);
    for (TRow &row : fRows)
        for (QLineEdit *edit : row.fEdits)
            if (edit) {
                QPalette colours = edit->palette();
                colours.setColor(QPalette::Base, window);
                edit->setPalette(colours);
            }
    for (int i = 0; i < 9; ++i)
        fRows[std::size_t(kFirstAttributeRow + i)].fEdits[2]->clear();
    fOverall->clear();
}

void TShowDetailsDlg::Colourize(TRow &aRow, float aThreshold, float aSimilarity) {
    ColourizeBy(aRow, aRow.fEdits[0]->text(), aRow.fEdits[1]->text(), aThreshold, aSimilarity);
}

// The texts compared may differ from the texts shown, as with the phone keys.
void TShowDetailsDlg::ColourizeBy(TRow &aRow, const QString &aHead, const QString &aMember, float aThreshold,
                                  float aSimilarity) {
    const TPairColours colours =
        ColourPair(aHead, aMember, aThreshold, aSimilarity, palette().color(QPalette::Base));
    const auto paint = [](QLineEdit *aEdit, const QColor &aColour) {
        QPalette edit = aEdit->palette();
        edit.setColor(QPalette::Base, aColour);
        aEdit->setPalette(edit);
    };
    paint(aRow.fEdits[0], colours.Values);
    paint(aRow.fEdits[1], colours.Values);
    paint(aRow.fEdits[2], colours.Similarity);
    // Under the exact rule SimilarityText is empty unless the texts are equal, so unequal contacts
    // get a cleared similarity edit.
    if (colours.ReplaceText)
        aRow.fEdits[2]->setText(colours.SimilarityText);
}

// A member released in this dialog stays disabled when the user navigates back to it. Nothing in
// this file removes ids from fNoDubList.
void TShowDetailsDlg::UpdateButtons() {
    const qint64 member = PairID("D__VT_ID_");
    const bool released = fNoDubList.contains(member);
    const bool pair = fDatabase && member > 0 && PairID("K__VT_ID_") > 0;
    // While a search holds the library the marks must not change under it.
    fNoDub->setEnabled(pair && !released && !fEngineBusy);
    fSwap->setEnabled(pair && !released && !fEngineBusy);
}

void TShowDetailsDlg::MoveTo(int aRecNo) {
    if (!fAddresses || fAddresses->IsEmpty())
        return;
    // With 5 records, ">" on record 5 asks for 6 and stays on 5, so the same pair is compared
    // again.
    fAddresses->SetRecNo(std::clamp(aRecNo, 1, fAddresses->RecordCount()));
    ComparePair(false);
    UpdateButtons();
}

// PageUp and PageDown step like "<" and ">", through RunAction; every other key keeps the dialog's
// default handling.
void TShowDetailsDlg::keyPressEvent(QKeyEvent *aEvent) {
    if (aEvent->key() == Qt::Key_PageUp || aEvent->key() == Qt::Key_PageDown) {
        const int step = aEvent->key() == Qt::Key_PageUp ? -1 : 1;
        fHost.RunAction([this, step] { MoveTo(fAddresses ? fAddresses->RecNo() + step : 0); });
        return;
    }
    QDialog::keyPressEvent(aEvent);
}

void TShowDetailsDlg::ReleaseDuplicate() {
    const qint64 member = PairID("D__VT_ID_");
    const qint64 head = PairID("K__VT_ID_");
    // Releasing the same member twice is ignored; the head id is passed as read, even when it is
    // 0.
    if (!fDatabase || member <= 0 || fNoDubList.contains(member))
        return;
    {
        TBusyGuard busy(fHost.BusyState());
        fDatabase->ReleaseDuplicate(member, head);
    }
    // The busy guard ended with the block above, so the beep and button update run after the busy
    // state is released.
    fHost.Services().Beep();
    fNoDubList.insert(member);
    UpdateButtons();
}

// Remembers the row number, because the refresh replaces the dataset. The whole dialog stays
// disabled while the database works.
void TShowDetailsDlg::SwapHeadAndDuplicate() {
    const qint64 head = PairID("K__VT_ID_");
    const qint64 member = PairID("D__VT_ID_");
    if (!fDatabase || head <= 0 || member <= 0 || fNoDubList.contains(member))
        return;
    const int recNo = fAddresses->RecNo();
    setEnabled(false);
    try {
        TBusyGuard busy(fHost.BusyState());
        fDatabase->SwapHeadAndDuplicate(head, member);
        if (fRefresh)
            fAddresses = fRefresh();
    } catch (...) {
        setEnabled(true);
        throw;
    }
    setEnabled(true);
    if (fAddresses && !fAddresses->IsEmpty())
        fAddresses->SetRecNo(std::clamp(recNo, 1, fAddresses->RecordCount()));
    ComparePair(false);
    UpdateButtons();
    fHost.Services().Beep();
}
