#pragma once

class QDialog;
class QDialogButtonBox;

// "OK" (the default button) and "Abbrechen", bound to accept and reject of aDialog.
QDialogButtonBox *OkCancelButtons(QDialog &aDialog);
