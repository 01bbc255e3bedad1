#pragma once

// One head/member pair of the duplicate viewer side by side, scored anew
// through the similarity library and coloured by equality and threshold; the
// user pages through the pairs, releases a member or swaps head and member.

#include "project/address_dedub_mode.h"
#include "results/pair_rescoring.h"

#include <QDialog>
#include <QSet>

#include <array>
#include <functional>

class QLineEdit;
class QPushButton;
class TDedupDatabase;
class TUiHost;
class TSQLiteMemDataset;

class TShowDetailsDlg : public QDialog {
    Q_OBJECT

public:
    // Reads the viewer's pairs again and hands back the dataset now shown.
    using TRefreshPairs = std::function<TSQLiteMemDataset *()>;

    TShowDetailsDlg(TUiHost &aHost, QWidget *aParent);

    // Binds the dialog to the viewer's current pair and compares it. A mode
    // out of range on this first pair is reported, and Compared() stays false:
    // the dialog is then not shown.
    void SetAddresses(TDedupDatabase *aDatabase, TSQLiteMemDataset &aAddresses,
                      TAddressDeDUBMode aAddressMode, TRefreshPairs aRefresh);
    bool Compared() const { return fCompared; }

    // Navigator and paging keys; each compares the pair it lands on.
    void MoveTo(int aRecNo);
    void ReleaseDuplicate();
    void SwapHeadAndDuplicate();

    // For tests and screenshots: the edits of a row (0 head, 1 member, 2 similarity).
    QLineEdit *Edit(const QString &aRowLabel, int aColumn) const;
    QLineEdit &Overall() const { return *fOverall; }
    QPushButton &NoDubButton() const { return *fNoDub; }
    QPushButton &SwapButton() const { return *fSwap; }

protected:
    void keyPressEvent(QKeyEvent *aEvent) override;

private:
    struct TRow {
        QString fLabel;
        QLineEdit *fEdits[3] = {nullptr, nullptr, nullptr};
    };
    // Compares the current pair; false when the records could not be built.
    bool ComparePair(bool aFirst);
    void ShowResult(const TPairScore &aScore);
    void ShowRawTexts();
    // Phone and e-mail of both records, from the view or else from the project.
    void ShowContacts();
    // A row whose values were not compared: no similarity, no colour.
    void ShowUncompared(TRow &aRow);
    // The stored text of attribute aAttribute (0 company, 1 salutation, 2 first
    // and 3 last name) of the head (0) or member (1); the company parts joined.
    QString StoredText(int aAttribute, int aSide) const;
    void ClearScores();
    void Colourize(TRow &aRow, float aThreshold, float aSimilarity);
    // As Colourize, comparing aHead and aMember instead of the shown texts.
    void ColourizeBy(TRow &aRow, const QString &aHead, const QString &aMember, float aThreshold,
                     float aSimilarity);
    void UpdateButtons();
    QString Column(const QString &aName) const;
    qint64 PairID(const char *aColumn) const;

    TUiHost &fHost;
    TDedupDatabase *fDatabase = nullptr;
    TSQLiteMemDataset *fAddresses = nullptr;
    TAddressDeDUBMode fAddressMode = TAddressDeDUBMode::admCompanyCustomer;
    TRefreshPairs fRefresh;
    bool fCompared = false;
    bool fEngineBusy = false;
    // Members released in this dialog (by id): released once only.
    QSet<qint64> fNoDubList;
    std::vector<TRow> fRows;
    QLineEdit *fOverall = nullptr;
    QPushButton *fNoDub = nullptr;
    QPushButton *fSwap = nullptr;
};
