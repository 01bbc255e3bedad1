/*
 * Answers the window's dialogs from queues the test fills and records what the window showed. Each
 * asking method pops the front of its queue. An empty queue gives the refusing result: No, an
 * empty name, nullopt or Rejected. Messages, dialog titles, opened URLs and shown folders are
 * logged so tests can check them afterwards.
 */
#include "fake_ui_services.h"

TModalResult FakeUiServices::MessageDialog(QWidget *, const QString &aText, TMsgDlgType aType,
                                           TMsgDlgButtons aButtons) {
    fMessages.push_back({aText, aType, aButtons});
    // An OK-only message has no choice, so it returns Ok without using up a queued answer; only
    // real questions consume fAnswers.
    if (aButtons == TMsgDlgButtons::Ok)
        return TModalResult::Ok;
    if (!fAnswers.empty()) {
        const TModalResult answer = fAnswers.front();
        fAnswers.pop_front();
        return answer;
    }
    return TModalResult::No;
}

QString FakeUiServices::OpenFileName(QWidget *, const QString &, const QString &, const QString &) {
    // An empty QString is what a cancelled file dialog returns, so a drained queue acts as a
    // cancel.
    if (fFileNames.empty())
        return QString();
    const QString name = fFileNames.front();
    fFileNames.pop_front();
    return name;
}

QString FakeUiServices::SaveFileName(QWidget *aParent, const QString &aCaption, const QString &aFileName,
                                     const QString &aFilter) {
    // Save and open share one queue, so tests must queue names in the order both kinds of dialog
    // are asked.
    return OpenFileName(aParent, aCaption, aFileName, aFilter);
}

std::optional<QString> FakeUiServices::InputText(QWidget *, const QString &, const QString &, const QString &,
                                                 bool) {
    if (fTexts.empty())
        return std::nullopt;
    // A queued nullopt scripts a cancel at that exact prompt; it is still popped so the next entry
    // answers the next prompt.
    if (!fTexts.front()) {
        fTexts.pop_front();
        return std::nullopt;
    }
    const QString text = *fTexts.front();
    fTexts.pop_front();
    return text;
}

int FakeUiServices::ExecDialog(QDialog &aDialog) {
    // The title is logged before the handler runs, so a dialog is recorded even when no handler
    // accepts it.
    fDialogTitles << aDialog.windowTitle();
    return fDialogHandler ? fDialogHandler(aDialog) : int(QDialog::Rejected);
}

bool FakeUiServices::OpenUrl(const QUrl &aUrl) {
    fOpenedUrls.push_back(aUrl);
    return true;
}

bool FakeUiServices::ShowInFolder(const QString &aFile) {
    fShownFolders << aFile;
    return true;
}

QStringList FakeUiServices::MessageTexts() const {
    QStringList texts;
    for (const Message &message : fMessages)
        texts << message.fText;
    return texts;
}
