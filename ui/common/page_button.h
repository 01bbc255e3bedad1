#pragma once

#include <QString>

class QPushButton;

// A command button of the projects and imports pages: 200 × 25 pixels as
// designed, wider where the substitute font needs it.
QPushButton *PageButton(const QString &aCaption, const QString &aHint = QString());
