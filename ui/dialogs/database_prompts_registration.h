#pragma once

// Connects the database sources to their dialogs: the login prompt, the
// connection-string dialog and the wait dialog. Called once at start-up.
void RegisterDatabasePrompts();
