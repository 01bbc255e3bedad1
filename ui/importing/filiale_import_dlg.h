#pragma once

#include <QDialog>

#include <functional>
#include <memory>

class QCheckBox;
class QLineEdit;
class QPushButton;
class TADEDataPreview;
class TFileImportHelper;
class TImportStream;
class TMemTable;
class UiServices;

// The import of branch offices ("Stützpunkte"): a file is chosen, previewed
// and mapped onto address targets, but there is nowhere to import it yet, so
// "Import starten" stays disabled. Reached only from a hidden menu entry.
class TFilialeImport : public QDialog {
    Q_OBJECT

public:
    TFilialeImport(UiServices &aServices, QWidget *aParent = nullptr);
    ~TFilialeImport() override;

    void ChooseFileClicked();
    void FileChosen(const QString &aFilename);
    void FileConfigClicked();
    void ClearPreview();

    TADEDataPreview &Preview() const { return *fPreviewViewer; }
    bool HasPreview() const { return fPreviewData != nullptr; }

    QLineEdit *editFileImport = nullptr;
    QCheckBox *cbHasHeader = nullptr;
    QPushButton *btnFileConfig = nullptr;
    QPushButton *btnImport = nullptr;

private:
    void ShowPreview(TImportStream &aStream, const QString &aDescriptor);
    void SetPreviewData(std::unique_ptr<TMemTable> aDataset);
    // A slot's failure reaches the user as a message, never the event loop.
    void Guarded(const std::function<void()> &aAction);

    UiServices &fServices;
    std::unique_ptr<TFileImportHelper> fImporter;
    std::unique_ptr<TMemTable> fPreviewData;
    TADEDataPreview *fPreviewViewer = nullptr;
};
