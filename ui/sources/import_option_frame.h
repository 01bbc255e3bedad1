#pragma once

#include <QFrame>
#include <QStringList>

class QComboBox;

// An option frame of an import stream: shows the options of a descriptor as
// controls, reads and writes them as KEY=VALUE lines and builds the
// descriptor for a file. Its Qt parent owns it.
class TImportOptionFrame : public QFrame {
    Q_OBJECT
public:
    using QFrame::QFrame;

    virtual void SetProperties(const QStringList &aList) = 0;
    virtual void GetProperties(QStringList &aList) = 0;
    // The descriptor is built by the descriptor parser, so a path full of
    // "/" and a "/" chosen as delimiter read back as they were.
    virtual QString GetDescriptor(const QString &aFilename) = 0;

protected:
    // The frames' font (Arial, else DejaVu Sans, 13 pixels) and the width of
    // their combo boxes.
    void ApplyLook();
};

// The value of KEY in a list of KEY=VALUE lines (key without regard to case);
// empty when it is missing.
QString ListValue(const QStringList &aList, const QString &aKey);
// Sets KEY in the list; an empty value removes it.
void SetListValue(QStringList &aList, const QString &aKey, const QString &aValue);
// Selects aValue in the combo box, adding it first when the items lack it
// (compared without regard to case); a sorted box keeps its order.
void SelectValue(QComboBox *aBox, const QString &aValue, bool aSorted = false);
