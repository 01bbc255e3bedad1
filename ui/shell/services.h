#pragma once

// Every message box, file and input dialog, every exec() of the program's own
// dialogs and every shell call goes through one object, so that offscreen tests
// can answer dialogs by replacing it.

#include <QString>
#include <QUrl>

#include <optional>

class QDialog;
class QWidget;

enum class TMsgDlgType { Warning, Error, Information, Confirmation };
enum class TMsgDlgButtons { Ok, YesNo };
enum class TModalResult { None, Ok, Cancel, Yes, No };

class UiServices {
public:
    virtual ~UiServices() = default;

    // A message dialog owned by and centred on aParent; the button that closed it.
    virtual TModalResult MessageDialog(QWidget *aParent, const QString &aText, TMsgDlgType aType,
                                       TMsgDlgButtons aButtons);
    // The chosen file, or an empty text when the user cancelled. aFilter in Qt's form.
    virtual QString OpenFileName(QWidget *aParent, const QString &aCaption, const QString &aFileName,
                                 const QString &aFilter);
    virtual QString SaveFileName(QWidget *aParent, const QString &aCaption, const QString &aFileName,
                                 const QString &aFilter);
    // The text entered, or nothing when the user cancelled.
    virtual std::optional<QString> InputText(QWidget *aParent, const QString &aTitle, const QString &aLabel,
                                             const QString &aText, bool aPassword = false);
    // Shows one of the program's own dialogs modally; its result (QDialog::Accepted, Rejected ...).
    virtual int ExecDialog(QDialog &aDialog);
    // Opens a file or link with the desktop's program for it.
    virtual bool OpenUrl(const QUrl &aUrl);
    // Shows the folder that holds aFile.
    virtual bool ShowInFolder(const QString &aFile);
    virtual void Beep();
};
