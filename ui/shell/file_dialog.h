#pragma once

// The file dialogs of the services: Qt's own dialog everywhere, so that it
// speaks German with Qt's translations whatever the desktop and its locale.

#include <QString>

#include <memory>

class QFileDialog;
class QWidget;

enum class TFileDialogKind { Open, Save };

// aFileName: the proposed file or folder; aFilter in Qt's form. A save dialog
// does not ask before overwriting (the pages ask themselves).
std::unique_ptr<QFileDialog> MakeFileDialog(QWidget *aParent, TFileDialogKind aKind, const QString &aCaption,
                                            const QString &aFileName, const QString &aFilter);
