#pragma once

// The text of a message box: wrapped at blanks where it can and inside a word
// only where the word (a long file name) is wider than a line, selectable and
// copied exactly as it was said.

#include <QHash>
#include <QTextEdit>

class TWrappedLabel : public QTextEdit {
public:
    TWrappedLabel(const QString &aText, QWidget *aParent);

    QString Text() const { return fText; }
    // The width it wants: the text on one line, at most about 60 characters.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int aWidth) const override;

private:
    // Layouts ask for the hints again and again, and a long text costs to
    // lay out: they are kept while the font they were measured in stays.
    void ForgetHintsOfAnotherFont() const;

    QString fText;
    mutable QFont fHintFont;
    mutable QHash<int, int> fHeights; // by width; key -1: the one-line width
};
