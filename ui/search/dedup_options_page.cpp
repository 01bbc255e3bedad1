/*
 * Builds the wizard page that chooses the address mode, the precision and the extended search
 * values. The precision is either one of three built-in matrices, whose ids are -1 to -3 via
 * PrecisionButton, or a user matrix picked from a list whose items carry the matrix id as data.
 * fChoices receives three callbacks: one stores the on-screen choices into the state, one shows
 * them from the state, and one applies the address mode to a project. It also watches every mode
 * and precision control. LoadDedupOptions and FillMatrixList change the widgets inside fChoices'
 * restoring scope. The two numeric edits are filtered by eventFilter, and their getters repair bad
 * values.
 */
#include "search/dedup_options_page.h"

#include "project/dedup_database.h"
#include "project/vt_state_manager.h"
#include "search/dub_matrix_dlg.h"
#include "settings/project_database.h"
#include "settings/vetak_thresholds.h"
#include "shell/host.h"
#include "shell/project_events.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <optional>

namespace {

// Used as the id when no matrix is selected; findData finds no item with it, so the list ends up
// with no selection.
constexpr int cNoMatrix = -99999;
constexpr int cDefaultSearchEnv = 25;
constexpr int cDefaultWindowCount = 100;
// The lower bound of both numeric edits: the getters raise smaller values to it, and leaving an
// edit below it shows a warning.
constexpr int cMinimumExtended = 10;

std::optional<int> WholeNumber(const QString &aText) {
    bool ok = false;
    // Trimmed first, so " 25 " parses; empty text or any non-digit gives no value.
    const int value = aText.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

int ExtendedValue(const QLineEdit &aEdit, int aDefault) {
    // Example: "abc" gives the default (25 or 100), "5" gives 10, "40" stays 40.
    return std::max(cMinimumExtended, WholeNumber(aEdit.text()).value_or(aDefault));
}

// Digits, backspace, Ctrl+V and Ctrl+X; the keys that move the focus or the
// cursor carry no text, or a control character the dialog handles itself.
bool AcceptedExtendedKey(const QKeyEvent &aKey) {
    const QString text = aKey.text();
    // Input of zero characters or of several characters is let through unfiltered.
    if (text.size() != 1)
        return true;
    const QChar c = text.front();
    if (c.isDigit())
        return true;
    switch (c.unicode()) {
    case 8:  // backspace
    case 9:  // tab
    case 13: // enter
    case 22: // Ctrl+V
    case 24: // Ctrl+X
    case 27: // escape
        return true;
    // Letters, punctuation and the minus sign are refused, so a negative number cannot be typed.
    default:
        return false;
    }
}

} // namespace

// The three callbacks of fChoices are store into state, show from state, and set the address mode
// on a project.
TDedupOptionsPage::TDedupOptionsPage(TUiHost &aHost, QWidget *aParent)
    : TWizardPage(aHost, TWizardPageId::DedupOptions, aParent),
      fChoices(
          aHost, *this, [this](TvtStateManager &aState) { StoreChoices(aState); },
          [this](const TvtStateManager &aState) { ShowChoices(aState); },
          [this](TDedupDatabase &aProject) { aProject.SetAddressMode(GetAddressMode()); }) {
    BuildLayout();
    // The extended options start hidden until the projects page switches them on.
    SetExtendedOptionsVisible(false);
}

QString TDedupOptionsPage::Title() const {
    return QStringLiteral("Einstellungen zur Deduplizierung");
}

QString TDedupOptionsPage::Subtitle() const {
    return QStringLiteral(
        "Stellen Sie hier bitte die notwendigen Einstellungen zur Deduplizierung ein, z. B. wie hoch die "
        "Ähnlichkeit sein soll und welche Daten miteinander verglichen werden.");
}

void TDedupOptionsPage::BuildLayout() {
    auto *layout = new QVBoxLayout(this);

    auto *modeBox = new QGroupBox(QStringLiteral(" Deduplizierungsmodus auswählen "), this);
    auto *mode = new QVBoxLayout(modeBox);
    fPrivatAddr = new QRadioButton(QStringLiteral("Privatadressen (Vor- und Nachname vorhanden)"), modeBox);
    fPrivatAddr->setChecked(true);
    fCompanyOnly = new QRadioButton(QStringLiteral("Firmenadressen ohne Ansprechpartner "), modeBox);
    // The checkbox does not belong to the radio group; GetAddressMode reads it only while the
    // company-only mode is checked.
    fConcatFields = new QCheckBox(QStringLiteral("Firmen und Nachnamenfelder vereinigen"), modeBox);
    fCompCust = new QRadioButton(QStringLiteral("Firmenadressen mit Ansprechpartner "), modeBox);
    fLNameAddr = new QRadioButton(
        QStringLiteral("Haushaltserkennung (Dubletten nur anhand des Nachnamens erkennen)"), modeBox);
    mode->addWidget(fPrivatAddr);
    mode->addWidget(fCompanyOnly);
    auto *concat = new QHBoxLayout;
    concat->addSpacing(24);
    concat->addWidget(fConcatFields);
    mode->addLayout(concat);
    mode->addWidget(fCompCust);
    mode->addWidget(fLNameAddr);
    layout->addWidget(modeBox);

    auto *precisionBox = new QGroupBox(QStringLiteral(" Genauigkeit der Erkennung auswählen "), this);
    auto *precision = new QVBoxLayout(precisionBox);
    fSimHighest =
        new QRadioButton(QStringLiteral("Hohe Ähnlichkeit bei Dubletten für geringe Fehlerkennung von "
                                        "Dubletten, z. B. zur Anreicherung von Daten"),
                         precisionBox);
    fSimHighest->setChecked(true);
    fSimMiddle =
        new QRadioButton(QStringLiteral("Ausgewogene Ähnlichkeit für Dubletten verwenden "), precisionBox);
    fSimLowest =
        new QRadioButton(QStringLiteral("Niedrige Ähnlichkeit für Dubletten verwenden, z. B. für ein "
                                        "Mailing um Kosten für Produktion und Porto zu reduzieren"),
                         precisionBox);
    fSimMatrix = new QRadioButton(QStringLiteral("Eigene Vergleichsmatrix"), precisionBox);
    fMatrixChoice = new QComboBox(precisionBox);
    fMatrixChoice->setMinimumWidth(220);
    // A screen reader takes a list's name from a label; the radio button beside it shows what it holds.
    auto *matrixLabel = new QLabel(QStringLiteral("Eigene Vergleichsmatrix"), precisionBox);
    matrixLabel->setBuddy(fMatrixChoice);
    matrixLabel->hide();
    fEditMatrix = new QPushButton(QStringLiteral("Verwalten"), precisionBox);
    precision->addWidget(fSimHighest);
    precision->addWidget(fSimMiddle);
    precision->addWidget(fSimLowest);
    auto *own = new QHBoxLayout;
    own->addWidget(fSimMatrix);
    own->addWidget(fMatrixChoice);
    own->addWidget(fEditMatrix);
    own->addStretch(1);
    precision->addLayout(own);
    layout->addWidget(precisionBox);

    fExtOptions = new QGroupBox(QStringLiteral(" Erweiterte Einstellungen "), this);
    auto *ext = new QFormLayout(fExtOptions);
    fSearchEnv = new QLineEdit(QString::number(cDefaultSearchEnv), fExtOptions);
    fWindowCount = new QLineEdit(QString::number(cDefaultWindowCount), fExtOptions);
    fTempDirectory = new QLineEdit(fExtOptions);
    // Both numeric edits report to this page's eventFilter; the temp directory edit is not
    // filtered.
    for (QLineEdit *edit : {fSearchEnv, fWindowCount}) {
        edit->setMaximumWidth(80);
        edit->installEventFilter(this);
    }
    fPhonetik =
        new QCheckBox(QStringLiteral("Metaphone zur Erhöhung der Dublettenerkennung verwenden"), fExtOptions);
    // Created hidden; UsePhonetik still reports its checked state.
    fPhonetik->setVisible(false);
    ext->addRow(QStringLiteral("Anzahl zu verwendende Suchumgebung für Dubletten"), fSearchEnv);
    ext->addRow(QStringLiteral("Anzahl zu verwendende Suchfenster"), fWindowCount);
    ext->addRow(QStringLiteral("Verzeichnis für Temp - Datenbanken"), fTempDirectory);
    ext->addRow(fPhonetik);
    layout->addWidget(fExtOptions);
    layout->addStretch(1);

    connect(fEditMatrix, &QPushButton::clicked, this,
            [this] { Host().RunAction([this] { EditMatrices(); }); });
    // All mode and precision controls and the list are watched, so every change made on screen
    // reaches fChoices.
    for (QAbstractButton *button : std::initializer_list<QAbstractButton *>{
             fPrivatAddr, fCompanyOnly, fConcatFields, fCompCust, fLNameAddr, fSimHighest, fSimMiddle,
             fSimLowest, fSimMatrix})
        fChoices.Watch(*button);
    fChoices.Watch(*fMatrixChoice);
}

void TDedupOptionsPage::SetExtendedOptionsVisible(bool aVisible) {
    fExtOptions->setVisible(aVisible);
    // The own-matrix radio, its list and the manage button are hidden and shown together with the
    // extended group.
    fSimMatrix->setVisible(aVisible);
    fMatrixChoice->setVisible(aVisible);
    fEditMatrix->setVisible(aVisible);
}

bool TDedupOptionsPage::eventFilter(QObject *aWatched, QEvent *aEvent) {
    auto *edit = qobject_cast<QLineEdit *>(aWatched);
    if (!edit)
        return TWizardPage::eventFilter(aWatched, aEvent);
    if (aEvent->type() == QEvent::KeyPress && !AcceptedExtendedKey(*static_cast<QKeyEvent *>(aEvent)))
        return true;
    // Only a warning is shown: the text stays as typed and focus still leaves. For "7" the warning
    // appears and SearchEnv later returns 10.
    if (aEvent->type() == QEvent::FocusOut) {
        const std::optional<int> value = WholeNumber(edit->text());
        if (!value || *value < cMinimumExtended)
            Host().ShowMessageDlg(QStringLiteral("Bitte geben Sie einen Wert größer gleich 10 ein!"),
                                  TMsgDlgType::Warning, TMsgDlgButtons::Ok);
    }
    return TWizardPage::eventFilter(aWatched, aEvent);
}

int TDedupOptionsPage::SearchEnv() const {
    return ExtendedValue(*fSearchEnv, cDefaultSearchEnv);
}

int TDedupOptionsPage::WindowCount() const {
    return ExtendedValue(*fWindowCount, cDefaultWindowCount);
}

QString TDedupOptionsPage::TempDirectory() const {
    return fTempDirectory->text().trimmed();
}

bool TDedupOptionsPage::UsePhonetik() const {
    return fPhonetik->isChecked();
}

QRadioButton *TDedupOptionsPage::ModeButton(TAddressDeDUBMode aMode) const {
    using enum TAddressDeDUBMode;
    switch (aMode) {
    // Both company-only modes map to one radio button, because the concat checkbox tells them
    // apart.
    case admCompanyOnly:
    case admLastnameCompany:
        return fCompanyOnly;
    case admCompanyCustomer:
        return fCompCust;
    case admLastnameOnly:
        return fLNameAddr;
    default:
        return fPrivatAddr;
    }
}

QRadioButton *TDedupOptionsPage::PrecisionButton(int aMatrixID) const {
    switch (aMatrixID) {
    // The built-in matrices are -1, -2 and -3; any other id means a user matrix.
    case -1:
        return fSimHighest;
    case -2:
        return fSimMiddle;
    case -3:
        return fSimLowest;
    default:
        return fSimMatrix;
    }
}

TAddressDeDUBMode TDedupOptionsPage::GetAddressMode() const {
    using enum TAddressDeDUBMode;
    if (fCompanyOnly->isChecked())
        return fConcatFields->isChecked() ? admLastnameCompany : admCompanyOnly;
    if (fCompCust->isChecked())
        return admCompanyCustomer;
    if (fLNameAddr->isChecked())
        return admLastnameOnly;
    if (fPrivatAddr->isChecked())
        return admCustomer;
    // Reached only when no mode radio is checked.
    return admCompanyCustomer;
}

TThresholdMatrix *TDedupOptionsPage::GetSelectedMatrix() const {
    TvetakThresholds *thresholds = Host().Thresholds();
    if (!thresholds)
        return nullptr;
    // The built-in precisions are checked first; the list item is used only when none of them is
    // checked.
    for (const int id : {-1, -2, -3})
        if (PrecisionButton(id)->isChecked())
            return thresholds->ThresholdsByID(id);
    // Items carry the matrix id: the list is reloaded after every edit.
    const QVariant id = fMatrixChoice->currentData();
    // An empty list or no current item gives no valid data, so the result is null.
    return id.isValid() ? thresholds->ThresholdsByID(id.toInt()) : nullptr;
}

void TDedupOptionsPage::FillMatrixChoice() {
    FillMatrixList(cNoMatrix);
}

void TDedupOptionsPage::FillMatrixList(int aID) {
    // The guard is held for the whole rebuild, so clearing and refilling the list happen inside
    // fChoices' restoring scope.
    const auto restoring = fChoices.Restoring();
    fMatrixChoice->clear();
    TvetakThresholds *thresholds = Host().Thresholds();
    if (!thresholds)
        return;
    // Without a projects database the matrices already loaded are listed.
    if (TProjectDatabase *projects = Host().ProjectDatabase())
        thresholds->LoadFromDatabase(projects->Database());
    for (int i = 0; i < thresholds->Count(); ++i) {
        const TThresholdMatrix *matrix = thresholds->GetItem(i);
        // Matrices that are not visible are not offered.
        if (matrix->Visible())
            fMatrixChoice->addItem(matrix->DisplayLabel(), matrix->ID());
    }
    // When aID is not in the list (for example cNoMatrix), findData gives -1 and nothing is
    // selected.
    fMatrixChoice->setCurrentIndex(fMatrixChoice->findData(aID));
}

void TDedupOptionsPage::EditMatrices() {
    TProjectDatabase *projects = Host().ProjectDatabase();
    if (!projects)
        return;
    const TThresholdMatrix *selected = nullptr;
    // The list item is taken as the dialog's start matrix even when a built-in precision radio is
    // checked.
    if (const QVariant id = fMatrixChoice->currentData(); id.isValid() && Host().Thresholds())
        selected = Host().Thresholds()->ThresholdsByID(id.toInt());
    const int selectedID = selected ? selected->ID() : cNoMatrix;
    {
        TDubMatrixDlg dialog(Host().Services(), &Host().Window());
        dialog.RunDialog(projects->Database(), selected);
    }
    // Reselects the same matrix by id; if it was deleted in the dialog, the list has no selection
    // afterwards.
    FillMatrixList(selectedID);
    Host().Window().raise();
    Host().Window().activateWindow();
}

void TDedupOptionsPage::SaveOptions(TDedupDatabase &aProject) {
    aProject.WriteStates([this](TvtStateManager &aState) { StoreChoices(aState); });
    aProject.SetAddressMode(GetAddressMode());
}

void TDedupOptionsPage::StoreChoices(TvtStateManager &aState) const {
    // The concat checkbox is stored as a separate flag; all five are written as boolean text.
    const std::pair<TvtStateID, const QAbstractButton *> modes[] = {{sidModePrivate, fPrivatAddr},
                                                                    {sidModeCompanyOnly, fCompanyOnly},
                                                                    {sidConcatFields, fConcatFields},
                                                                    {sidModeCompanyCustomer, fCompCust},
                                                                    {sidModeHousehold, fLNameAddr}};
    for (const auto &[id, button] : modes)
        aState.SetValueAsString(id, BooleanStateText(button->isChecked()));
    // With no matrix chosen, sidMatrix is not written, so the state keeps its earlier value.
    if (const TThresholdMatrix *matrix = GetSelectedMatrix())
        aState.SetValueAsInteger(sidMatrix, matrix->ID());
}

void TDedupOptionsPage::LoadDedupOptions() {
    TDedupDatabase *project = Host().DedupDatabase();
    // Needs an open, connected project that has a state.
    if (!project || !project->Connected() || !project->State())
        return;
    Host().LoadFieldAliases(false);
    const TvtStateManager &state = *project->State();
    {
        // The widgets are set inside the restoring scope; the scope ends before the event below is
        // raised.
        const auto restoring = fChoices.Restoring();
        ShowChoices(state);
    }
    // Listeners receive the same state right after the page has shown it.
    Host().Events().DedupOptionsLoaded.Raise(state);
}

void TDedupOptionsPage::ShowChoices(const TvtStateManager &aState) {
    const std::pair<TvtStateID, QRadioButton *> modes[] = {{sidModePrivate, fPrivatAddr},
                                                           {sidModeCompanyOnly, fCompanyOnly},
                                                           {sidModeCompanyCustomer, fCompCust},
                                                           {sidModeHousehold, fLNameAddr}};
    // The first flag that is true in this order wins, and private is the fallback. If both
    // company-only and household are set, company-only is checked.
    QRadioButton *mode = fPrivatAddr;
    for (const auto &[id, button] : modes)
        if (aState.GetValueAsBoolean(id)) {
            mode = button;
            break;
        }
    mode->setChecked(true);
    // The concat flag is restored only together with the company-only mode.
    fConcatFields->setChecked(mode == fCompanyOnly && aState.GetValueAsBoolean(sidConcatFields));

    // No saved matrix, or one that is gone, is the default precision, never
    // the one of the project opened before.
    fSimHighest->setChecked(true);
    fMatrixChoice->setCurrentIndex(-1);
    const int matrix = aState.GetValueAsInteger(sidMatrix);
    // -3 to -1 select a built-in precision; a positive id is a user matrix; 0 and other values
    // leave the highest precision checked.
    if (matrix >= -3 && matrix <= -1) {
        PrecisionButton(matrix)->setChecked(true);
    } else if (matrix > 0 && Host().Thresholds()) {
        // A saved user matrix opens the extended options, even if they were hidden before.
        SetExtendedOptionsVisible(true);
        const int item = fMatrixChoice->findData(matrix);
        // If the id is not in the list, the highest precision stays checked and the list keeps no
        // selection.
        if (item >= 0) {
            fSimMatrix->setChecked(true);
            fMatrixChoice->setCurrentIndex(item);
        }
    }
}
