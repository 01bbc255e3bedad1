#pragma once

// Services that answer dialogs from a script and record what the window asked,
// so offscreen tests can drive the window without a person.

#include "shell/services.h"

#include <QDialog>
#include <QStringList>
#include <QUrl>

#include <deque>
#include <functional>
#include <vector>

class FakeUiServices : public UiServices {
public:
    struct Message {
        QString fText;
        TMsgDlgType fType;
        TMsgDlgButtons fButtons;
    };

    // Answers to the Yes/No dialogs in order; when none is queued they get No.
    // A dialog with OK alone has no choice: it gets Ok and takes no answer.
    std::deque<TModalResult> fAnswers;
    std::deque<QString> fFileNames;
    std::deque<std::optional<QString>> fTexts;
    // Called with each dialog the window execs; returns its result. Without
    // one, the dialog is rejected.
    std::function<int(QDialog &)> fDialogHandler;

    std::vector<Message> fMessages;
    std::vector<QUrl> fOpenedUrls;
    QStringList fShownFolders;
    QStringList fDialogTitles;
    int fBeeps = 0;

    TModalResult MessageDialog(QWidget *aParent, const QString &aText, TMsgDlgType aType,
                               TMsgDlgButtons aButtons) override;
    QString OpenFileName(QWidget *aParent, const QString &aCaption, const QString &aFileName,
                         const QString &aFilter) override;
    QString SaveFileName(QWidget *aParent, const QString &aCaption, const QString &aFileName,
                         const QString &aFilter) override;
    std::optional<QString> InputText(QWidget *aParent, const QString &aTitle, const QString &aLabel,
                                     const QString &aText, bool aPassword) override;
    int ExecDialog(QDialog &aDialog) override;
    bool OpenUrl(const QUrl &aUrl) override;
    bool ShowInFolder(const QString &aFile) override;
    void Beep() override { ++fBeeps; }

    // Texts of all messages shown so far.
    QStringList MessageTexts() const;
};
