#pragma once

// Tab and Shift+Tab in a cell's editor: left to the editor, they move the
// focus on from the grid, as from any other control. An item delegate would
// take them to edit the neighbouring cell, and the user could never leave
// a grid whose cells open their editor by themselves.

#include <QEvent>
#include <QKeyEvent>

inline bool IsTabKey(const QEvent &aEvent) {
    if (aEvent.type() != QEvent::KeyPress)
        return false;
    const auto &key = static_cast<const QKeyEvent &>(aEvent);
    return (key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab) &&
           !(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}
