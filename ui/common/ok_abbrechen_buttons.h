#pragma once

class QDialog;
class QDialogButtonBox;

// The button row of the import dialogs: "Ok" (their spelling) and "Abbrechen".
QDialogButtonBox *OkAbbrechenButtons(QDialog &aDialog);
