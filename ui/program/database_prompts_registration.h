#pragma once

// Connects the database sources to their dialogs: the login prompt, the
// connection-string dialog and the wait dialog. Called once at start-up;
// aServices shows the dialogs and outlives the registration.
class UiServices;
void RegisterDatabasePrompts(UiServices &aServices);
