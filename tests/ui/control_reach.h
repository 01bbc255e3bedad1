#pragma once

// What a keyboard user and a screen reader meet in a window: the controls Tab
// reaches, in order, and the name the accessibility interface gives each.

#include <QString>
#include <QStringList>

class QWidget;

// The name a screen reader announces for aWidget.
QString AccessibleName(QWidget &aWidget);

// The inputs, buttons and lists of aWindow a person can reach (shown and
// enabled) whose name says nothing in words: empty, only signs, or the title
// of the group box around them that several controls share. Each as
// "class 'name'".
QStringList UnnamedControls(QWidget &aWindow);

// The names of the controls Tab (aForward) or Shift+Tab reaches, starting
// with aStart focused and ending when the focus comes back to it (aStart
// itself first); at most aLimit steps.
QStringList TabWalk(QWidget &aStart, bool aForward, int aLimit = 200);
