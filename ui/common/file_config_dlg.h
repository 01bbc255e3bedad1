#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class TDescriptorParser;

// The options of a text or dBase file: header line, field delimiter, text
// qualifier, record delimiter and character set; of a file read or written.
class TFileConfigDlg : public QDialog {
    Q_OBJECT

public:
    // The title names what the options are for.
    enum class TFileUse { Import, Export };

    explicit TFileConfigDlg(QWidget *aParent = nullptr, TFileUse aUse = TFileUse::Import);

    void SetOptions(const TDescriptorParser &aOptions);
    // Texts that name no known value leave that option as it was.
    void GetOptions(TDescriptorParser &aOptions) const;

    // A tab shows as "Tabulator", CR as "CR", LF as "LF"; a value not listed
    // is added; then it is chosen.
    static void SelectComboItem(QComboBox &aCombo, const QString &aValue);

    QCheckBox *cbHasHeader = nullptr;
    QComboBox *cbDelimiter = nullptr;
    QComboBox *cbTextQualifier = nullptr;
    QComboBox *cbRecord = nullptr;
    QComboBox *cbCharset = nullptr;
};
