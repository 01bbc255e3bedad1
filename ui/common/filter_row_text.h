#pragma once

#include <QString>
#include <QStringView>

// One column's text of the filter row, read once when it is typed and then
// asked for every row. A text that begins with anything but an operator
// character (< > ! = * % or a blank) finds the values that begin with it as
// written: "ber", "+49", "(0711", "#12". A leading * finds the values that end
// with the rest; a text in % signs finds values that contain it; > and <
// compare; a text after <> or != hides the values it matches; = and blanks
// among the operators are dropped, so >= works like >. A run of operator
// characters that makes no operator is taken as written too, so that a filter
// never silently shows every row. Inside the text * stands for any run of
// characters and ? for one. Letters count in either case, umlauts included,
// and whether written composed or decomposed (a letter and its combining
// marks, composed as the store's keys compose them). An empty text passes
// every value.
class TFilterRowText {
public:
    explicit TFilterRowText(const QString &aFilterText);

    // Whether aValue passes. Reuses a buffer of its own: one thread at a time.
    bool Accepts(QStringView aValue) const;

private:
    enum class TTest { All, Match, NoMatch, After, Before };

    TTest fTest = TTest::All;
    // Composed, case-folded, trimmed, % as *.
    QString fPattern;
    // The value being asked, composed and case-folded; kept so that rows
    // allocate nothing (but those written decomposed).
    mutable QString fFolded;
};
