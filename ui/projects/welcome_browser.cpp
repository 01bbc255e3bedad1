/*
 * Answers every image request with the set logo and records each requested name; other resource
 * types load as in the base view.
 */
#include "projects/welcome_browser.h"

#include <QTextDocument>

TWelcomeBrowser::TWelcomeBrowser(QWidget *aParent) : QTextBrowser(aParent) {}

QVariant TWelcomeBrowser::loadResource(int aType, const QUrl &aName) {
    if (aType != QTextDocument::ImageResource)
        return QTextBrowser::loadResource(aType, aName);
    fRequested << aName.toString();
    if (fLogo.isNull())
        return QVariant();
    return fLogo;
}
