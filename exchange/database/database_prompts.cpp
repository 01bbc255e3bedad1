/*
 * Keeps the three user-interface hooks in function-local statics, so each is built on first use
 * and not during static initialisation. Setters replace the stored function, and getters return a
 * reference to it. A hook that was never set stays an empty std::function, which callers test
 * before they call it.
 */
#include "database/database_prompts.h"

namespace {

TLoginPrompt &LoginHook() {
    static TLoginPrompt hook;
    return hook;
}

TConnectionStringPrompt &ConnectionStringHook() {
    static TConnectionStringPrompt hook;
    return hook;
}

TWaitDialogFactory &WaitHook() {
    static TWaitDialogFactory hook;
    return hook;
}

} // namespace

void SetLoginPrompt(TLoginPrompt aPrompt) {
    LoginHook() = std::move(aPrompt);
}

const TLoginPrompt &LoginPrompt() {
    return LoginHook();
}

void SetConnectionStringPrompt(TConnectionStringPrompt aPrompt) {
    ConnectionStringHook() = std::move(aPrompt);
}

QString PromptADOConnectionString(const QString &aInitial) {
    // With no prompt set, the result is the empty string, the same answer a cancelled prompt
    // gives.
    return ConnectionStringHook() ? ConnectionStringHook()(aInitial) : QString();
}

void SetWaitDialogFactory(TWaitDialogFactory aFactory) {
    WaitHook() = std::move(aFactory);
}

const TWaitDialogFactory &WaitDialogFactory() {
    return WaitHook();
}
