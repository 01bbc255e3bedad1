/*
 * Lets the user pick a file of branch offices, opens it through a file import helper and shows its
 * data in a preview whose columns map to address fields and a primary key. Choosing a file drops
 * the old helper, preview and header state. For a text file it proposes options, fills the preview
 * and opens the configuration dialog at once. The viewer gets a raw pointer to the dataset held in
 * fPreviewData, so ClearPreview resets the viewer before releasing it. Exceptions from the file
 * and configuration buttons become an error message.
 */
#include "importing/filiale_import_dlg.h"

#include "common/ade_data_preview.h"
#include "common/file_config_dlg.h"
#include "common/file_filter.h"
#include "preview/file_import_helper.h"
#include "shell/services.h"
#include "streams/descriptor_parser.h"
#include "streams/import_format.h"
#include "streams/import_stream.h"
#include "streams/mem_table.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace {

// Branch offices have an address and a key, nothing more.
struct TBranchTarget {
    // Target name stored for a mapped column; IGNORE matches the viewer's ignore value set in the
    // constructor.
    const char *fTarget;
    const char *fLabel;
    // Passed as the third argument of AddFieldAlias; in the table only IGNORE sets it.
    bool fSeveral;
};
constexpr TBranchTarget kBranchTargets[] = {
    {"IGNORE", "(ignorieren)", true},   {"_VT_IMPORTKEY_", "Primärschlüssel", false},
    {"_VT_STREET1_", "Strasse", false}, {"_VT_HNO_", "Hausnummer", false},
    {"_VT_ZIPCODE_", "PLZ", false},     {"_VT_LOCATION1_", "Ort", false},
    {"_VT_COUNTRY_", "Land", false},
};
// Each rule names a target and, after the equals sign, bracketed source column names, e.g.
// _VT_ZIPCODE_ lists five names from KORPLZ to ZIP.
constexpr const char *kBranchRules[] = {
    "_VT_STREET1_=[KORSTRASSE],[KORSTR],[Strasse],[Street 1],[Street],[Str]",
    "_VT_HNO_=[KORHAUSNR],[KORHNR],[Hausnummer],[Hausnr],[Hausno],[HNr],[HNo]",
    "_VT_ZIPCODE_=[KORPLZ],[PLZ],[Postleitzahl],[ZIPCode],[ZIP]",
    "_VT_LOCATION1_=[KORORT],[Ort],[Ort 1],[Stadt],[City 1],[City],[CIT],[Location 1],[Location]",
    "_VT_COUNTRY_=[Land],[Country]",
    "_VT_IMPORTKEY_=[ID]",
};

} // namespace

TFilialeImport::TFilialeImport(UiServices &aServices, QWidget *aParent)
    : QDialog(aParent), fServices(aServices) {
    setWindowTitle(QStringLiteral("Stützpunkte importieren"));
    editFileImport = new QLineEdit(this);
    // Read only, so the path changes only through the file chooser.
    editFileImport->setReadOnly(true);
    auto *choose = new QToolButton(this);
    choose->setText(QStringLiteral("..."));
    choose->setToolTip(QStringLiteral("Datei auswählen"));
    choose->setAccessibleName(QStringLiteral("Datei auswählen …"));
    cbHasHeader = new QCheckBox(QStringLiteral("Kopfzeile vorhanden"), this);
    // The header box is shown only for spreadsheet streams, by FileChosen and FileConfigClicked.
    cbHasHeader->hide();
    btnFileConfig = new QPushButton(QStringLiteral("Konfigurieren"), this);
    fPreviewViewer = new TADEDataPreview(this);
    fPreviewViewer->setObjectName(QStringLiteral("panPreview"));
    fPreviewViewer->SetNotAssignedLabel(QStringLiteral("Feld auswählen"));
    fPreviewViewer->SetIgnoreValue(QStringLiteral("IGNORE"));
    // Clearing first leaves the seven branch targets below as the only choices.
    fPreviewViewer->ClearFieldAliases();
    for (const TBranchTarget &target : kBranchTargets)
        fPreviewViewer->AddFieldAlias(QString::fromLatin1(target.fTarget), QString::fromUtf8(target.fLabel),
                                      target.fSeveral);
    for (const char *rule : kBranchRules)
        fPreviewViewer->AutoAssignFields() << QString::fromLatin1(rule);
    btnImport = new QPushButton(QStringLiteral("Import starten"), this);
    btnImport->setEnabled(false);

    auto *top = new QHBoxLayout;
    auto *fileLabel = new QLabel(QStringLiteral("Zu importierende Datei"), this);
    fileLabel->setBuddy(editFileImport);
    top->addWidget(fileLabel);
    top->addWidget(editFileImport, 1);
    top->addWidget(choose);
    top->addWidget(cbHasHeader);
    top->addWidget(btnFileConfig);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btnImport);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(fPreviewViewer, 1);
    layout->addLayout(bottom);
    resize(834, 522);

    // Both handlers run inside Guarded, so an exception from a stream or dialog becomes a message
    // instead of leaving the slot.
    connect(choose, &QToolButton::clicked, this, [this] { Guarded([this] { ChooseFileClicked(); }); });
    connect(btnFileConfig, &QPushButton::clicked, this, [this] { Guarded([this] { FileConfigClicked(); }); });
}

TFilialeImport::~TFilialeImport() {
    // The viewer is reset in the destructor body, before member destruction releases the dataset
    // it points to.
    fPreviewViewer->Reset();
}

void TFilialeImport::Guarded(const std::function<void()> &aAction) {
    try {
        aAction();
    } catch (const std::exception &error) {
        // Only std::exception descendants are caught; the text is read as UTF-8.
        fServices.MessageDialog(this, QString::fromUtf8(error.what()), TMsgDlgType::Error,
                                TMsgDlgButtons::Ok);
    }
}

void TFilialeImport::ChooseFileClicked() {
    const QString name = fServices.OpenFileName(this, QStringLiteral("Zu importierende Datei"),
                                                editFileImport->text(), QtFileFilter(GetImportFilter()));
    // An empty name leaves the current file and preview untouched.
    if (!name.isEmpty())
        FileChosen(name);
}

void TFilialeImport::ClearPreview() {
    fPreviewViewer->Reset();
    fPreviewData.reset();
}

void TFilialeImport::FileChosen(const QString &aFilename) {
    ClearPreview();
    fImporter.reset();
    cbHasHeader->setChecked(false);
    // The guard redraws the preview on every exit, including the early returns and a thrown
    // exception.
    struct Redraw {
        TADEDataPreview *frame;
        ~Redraw() { frame->RedrawPreview(); }
    } redraw{fPreviewViewer};
    // An Access file would need a table choice, which this dialog does not offer.
    if (QFileInfo(aFilename).suffix().compare(QLatin1String("mdb"), Qt::CaseInsensitive) == 0)
        return;
    fImporter = std::make_unique<TFileImportHelper>();
    fImporter->Options()->SetFilename(aFilename);
    fImporter->OpenFile(aFilename);
    if (!fImporter->Stream())
        return;
    // For a spreadsheet the checked header box replaces the configure button; no preview is loaded
    // and the path field is not updated.
    if (fImporter->StreamClass() == QLatin1String("TXLSStream")) {
        cbHasHeader->show();
        cbHasHeader->setChecked(true);
        btnFileConfig->hide();
        return;
    }
    fImporter->ProposeOptions();
    ShowPreview(*fImporter->Stream(), fImporter->Options()->Descriptor());
    cbHasHeader->hide();
    btnFileConfig->show();
    // The path is written only after the preview loaded; FileConfigClicked reads it back when it
    // reapplies options.
    editFileImport->setText(aFilename);
    // For a text file this opens the options dialog at once so the proposed options can be
    // corrected.
    FileConfigClicked();
}

void TFilialeImport::FileConfigClicked() {
    if (!fImporter)
        return;
    cbHasHeader->hide();
    btnFileConfig->show();
    // Only the CSV text stream gets the dialog, and its options replace the current ones only when
    // it is accepted.
    if (fImporter->StreamClass() == QLatin1String("TCVSTextStream")) {
        TFileConfigDlg dialog(this);
        dialog.SetOptions(*fImporter->Options());
        if (fServices.ExecDialog(dialog) == QDialog::Accepted) {
            ClearPreview();
            dialog.GetOptions(*fImporter->Options());
            // The filename is set again from the path field after the dialog's options are read
            // back, before the preview is rebuilt.
            fImporter->Options()->SetFilename(editFileImport->text());
            ShowPreview(*fImporter->Stream(), fImporter->Options()->Descriptor());
        }
    } else if (fImporter->StreamClass() == QLatin1String("TXLSStream")) {
        cbHasHeader->show();
        btnFileConfig->hide();
    }
    fPreviewViewer->RedrawPreview();
}

void TFilialeImport::ShowPreview(TImportStream &aStream, const QString &aDescriptor) {
    ClearPreview();
    SetPreviewData(aStream.PreviewData(aDescriptor, 100));
}

void TFilialeImport::SetPreviewData(std::unique_ptr<TMemTable> aDataset) {
    ClearPreview();
    // A null dataset leaves the preview cleared.
    if (!aDataset)
        return;
    fPreviewData = std::move(aDataset);
    fPreviewViewer->SetDataset(fPreviewData.get());
    // The viewer's btnIgnoreAllClick handler is called directly after each new dataset.
    fPreviewViewer->btnIgnoreAllClick();
}
