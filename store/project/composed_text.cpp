#include "project/composed_text.h"

#include <algorithm>

bool HasCombiningMark(QStringView aText) {
    return std::any_of(aText.begin(), aText.end(), [](QChar c) { return IsCombiningMark(c.unicode()); });
}

QString ComposedText(const QString &aText) {
    return HasCombiningMark(aText) ? aText.normalized(QString::NormalizationForm_C) : aText;
}
