/*
 * Shared parts of the import option frames. ApplyLook sets one font and a minimum combo width. The
 * free functions read and write key=value entries of a property list, matching keys without regard
 * to case, and select a value in a combo box, inserting it when it is missing.
 */
#include "sources/import_option_frame.h"

#include <QComboBox>

namespace {

constexpr int kComboWidth = 150;

// The key is the text before the first "=", or the whole entry when it has none. The first match
// wins.
qsizetype KeyIndex(const QStringList &aList, const QString &aKey) {
    for (qsizetype i = 0; i < aList.size(); ++i) {
        const qsizetype eq = aList[i].indexOf(u'=');
        if (QStringView(aList[i]).left(eq < 0 ? aList[i].size() : eq).compare(aKey, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

} // namespace

void TImportOptionFrame::ApplyLook() {
    QFont look = font();
    look.setFamilies({QStringLiteral("Arial"), QStringLiteral("DejaVu Sans")});
    look.setPixelSize(13);
    setFont(look);
    for (QComboBox *box : findChildren<QComboBox *>())
        box->setMinimumWidth(kComboWidth);
}

QString ListValue(const QStringList &aList, const QString &aKey) {
    const qsizetype i = KeyIndex(aList, aKey);
    if (i < 0)
        return QString();
    // For an entry without "=", indexOf gives -1, so mid(0) returns the whole entry: "CHARSET"
    // alone yields "CHARSET".
    return aList[i].mid(aList[i].indexOf(u'=') + 1);
}

void SetListValue(QStringList &aList, const QString &aKey, const QString &aValue) {
    const qsizetype i = KeyIndex(aList, aKey);
    // An empty value removes the entry. A replaced entry is rewritten with aKey's spelling.
    if (aValue.isEmpty()) {
        if (i >= 0)
            aList.removeAt(i);
    } else if (i >= 0) {
        aList[i] = aKey + u'=' + aValue;
    } else {
        aList << aKey + u'=' + aValue;
    }
}

void SelectValue(QComboBox *aBox, const QString &aValue, bool aSorted) {
    int index = -1;
    for (int i = 0; i < aBox->count() && index < 0; ++i)
        if (aBox->itemText(i).compare(aValue, Qt::CaseInsensitive) == 0)
            index = i;
    if (index < 0) {
        // A missing value goes at the end. When aSorted is set it goes before the first greater
        // item instead: with "A" and "C", "B" goes in at 1.
        index = aBox->count();
        if (aSorted)
            for (int i = 0; i < aBox->count() && index == aBox->count(); ++i)
                if (aBox->itemText(i).compare(aValue, Qt::CaseInsensitive) > 0)
                    index = i;
        aBox->insertItem(index, aValue);
    }
    aBox->setCurrentIndex(index);
    // An editable box also shows the item's text in its edit field.
    if (aBox->isEditable())
        aBox->setEditText(aBox->itemText(index));
}
