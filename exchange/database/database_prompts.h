#pragma once

#include <QString>

#include <functional>
#include <memory>

// The dialogs a database source may need live in the user interface; the
// program sets these hooks at start-up, tests set them headless. Without a
// hook the source behaves as if the user had cancelled.

// Asks for user name and password (both prefilled); false when cancelled.
using TLoginPrompt = std::function<bool(const QString &aCaption, QString &aUser, QString &aPassword)>;
void SetLoginPrompt(TLoginPrompt aPrompt);
const TLoginPrompt &LoginPrompt();

// Lets the user build or edit an ODBC connection string; empty when cancelled.
using TConnectionStringPrompt = std::function<QString(const QString &aInitial)>;
void SetConnectionStringPrompt(TConnectionStringPrompt aPrompt);
// The prompt's answer, or the empty string without a prompt.
QString PromptADOConnectionString(const QString &aInitial);

// While a MySQL call waits for the server. Idle is called every few
// milliseconds and keeps the window alive; true asks to cancel the statement.
// Destroying the session closes what it shows.
class IADEWaitSession {
public:
    virtual ~IADEWaitSession() = default;
    virtual bool Idle() = 0;
};
using TWaitDialogFactory = std::function<std::unique_ptr<IADEWaitSession>()>;
void SetWaitDialogFactory(TWaitDialogFactory aFactory);
const TWaitDialogFactory &WaitDialogFactory();
