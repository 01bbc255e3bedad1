/*
 * Finds the controls of a window that keyboard and screen-reader users reach, and the names the
 * accessibility layer gives them. UnnamedControls filters the window's descendants with IsControl
 * and IsPartOfAnother, takes each name from AccessibleName, and judges it with SaysSomething and
 * GroupTitle. TabWalk moves real focus: it sends Tab or Backtab key events to whichever widget
 * holds focus and records each focused widget's name. No state is kept between calls.
 */
#include "control_reach.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

// A widget counts only if Tab can reach it (the TabFocus bit of its policy) and it is one of the
// input, button or item-view classes listed; a label, or a frame that takes focus, fails the
// second test.
bool IsControl(const QWidget &aWidget) {
    if (!(aWidget.focusPolicy() & Qt::TabFocus))
        return false;
    return qobject_cast<const QAbstractButton *>(&aWidget) || qobject_cast<const QLineEdit *>(&aWidget) ||
           qobject_cast<const QAbstractSpinBox *>(&aWidget) || qobject_cast<const QComboBox *>(&aWidget) ||
           qobject_cast<const QTextEdit *>(&aWidget) || qobject_cast<const QPlainTextEdit *>(&aWidget) ||
           qobject_cast<const QAbstractItemView *>(&aWidget);
}

// A cell's editor, or the edit inside an editable list: a part of the control around it.
bool IsPartOfAnother(const QWidget &aWidget) {
    // A direct child of a combo box or spin box, such as an editable combo's line edit, belongs to
    // that box and is not reported on its own.
    const QWidget *parent = aWidget.parentWidget();
    if (parent && (qobject_cast<const QComboBox *>(parent) || qobject_cast<const QAbstractSpinBox *>(parent)))
        return true;
    // Otherwise the ancestors are climbed: if any of them is the viewport of an item view, the
    // widget sits inside a cell, for example an editor opened in a table.
    for (; parent; parent = parent->parentWidget())
        if (const auto *view = qobject_cast<const QAbstractItemView *>(parent->parentWidget()))
            if (view->viewport() == parent)
                return true;
    return false;
}

bool SaysSomething(const QString &aName) {
    // A name counts only with at least one letter: "", "…" or "*" say nothing, while "Name:" does.
    return std::any_of(aName.begin(), aName.end(), [](QChar aChar) { return aChar.isLetter(); });
}

QString GroupTitle(const QWidget &aWidget) {
    // Returns the trimmed title of the nearest enclosing group box, or empty when there is none,
    // so a control outside any group never matches.
    for (const QWidget *parent = aWidget.parentWidget(); parent; parent = parent->parentWidget())
        if (const auto *group = qobject_cast<const QGroupBox *>(parent))
            return group->title().trimmed();
    return QString();
}

} // namespace

QString AccessibleName(QWidget &aWidget) {
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&aWidget);
    // A widget without an accessible interface reads as unnamed.
    if (!accessible)
        return QString();
    // A list box reports its value as its name; screen readers say the label it is labelled by.
    if (qobject_cast<QComboBox *>(&aWidget)) {
        // The combo takes the name of the first object it is labelled by, e.g. a QLabel whose
        // buddy it is; with no label relation it reads as unnamed.
        const auto labels = accessible->relations(QAccessible::Label);
        return labels.isEmpty() ? QString() : labels.first().first->text(QAccessible::Name);
    }
    return accessible->text(QAccessible::Name);
}

QStringList UnnamedControls(QWidget &aWindow) {
    QList<QWidget *> controls;
    for (QWidget *widget : aWindow.findChildren<QWidget *>()) {
        // isVisibleTo judges visibility relative to aWindow, so the check works even while the
        // window itself is hidden.
        if (!IsControl(*widget) || IsPartOfAnother(*widget) || !widget->isVisibleTo(&aWindow))
            continue;
        controls << widget;
    }
    QStringList unnamed;
    for (QWidget *control : controls) {
        const QString name = AccessibleName(*control).trimmed();
        // A name equal to the group box title only repeats a heading other controls share. An
        // empty name is excluded first, so an empty title never counts as a repeat.
        const bool groupsTitle = !name.isEmpty() && name == GroupTitle(*control);
        if (!SaysSomething(name) || groupsTitle)
            unnamed << QStringLiteral("%1 '%2'").arg(QString::fromLatin1(control->metaObject()->className()),
                                                     AccessibleName(*control));
    }
    return unnamed;
}

QStringList TabWalk(QWidget &aStart, bool aForward, int aLimit) {
    // The focus reason is a Tab reason, so the start widget reacts as if reached by the keyboard.
    aStart.setFocus(aForward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    QWidget *window = aStart.window();
    QStringList names;
    // If the window reports no focus widget, the loop never runs and the list stays empty;
    // otherwise the start's own name is recorded first.
    QWidget *focused = window->focusWidget();
    for (int step = 0; focused && step < aLimit; ++step) {
        names << AccessibleName(*focused).trimmed();
        QKeyEvent press(QEvent::KeyPress, aForward ? Qt::Key_Tab : Qt::Key_Backtab,
                        aForward ? Qt::NoModifier : Qt::ShiftModifier);
        // The key goes to the focused widget itself, so its own key handling takes part, as it
        // would for a real keypress.
        QApplication::sendEvent(focused, &press);
        focused = window->focusWidget();
        // The walk stops once focus wraps back to the start; it also ends after aLimit steps, or
        // when no widget holds focus.
        if (focused == &aStart)
            break;
    }
    return names;
}
