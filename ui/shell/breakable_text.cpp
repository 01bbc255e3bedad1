#include "shell/breakable_text.h"

QString WithBreakPoints(const QString &aText, int aRun) {
    QString text;
    text.reserve(aText.size() + aText.size() / aRun);
    int run = 0;
    for (qsizetype i = 0; i < aText.size(); ++i) {
        const QChar c = aText[i];
        // Never between the halves of a character beyond the 16-bit plane, nor
        // between a letter and the accent that follows it.
        if (run >= aRun && !c.isLowSurrogate() && !c.isMark()) {
            text += QChar(0x200B);
            run = 0;
        }
        text += c;
        run = c.isSpace() || c == u'/' || c == u'-' ? 0 : run + 1;
    }
    return text;
}
