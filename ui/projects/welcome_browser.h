#pragma once

// The welcome page's text view: every image the text asks for is the logo.

#include <QPixmap>
#include <QTextBrowser>

class TWelcomeBrowser : public QTextBrowser {
    Q_OBJECT

public:
    explicit TWelcomeBrowser(QWidget *aParent = nullptr);

    void SetLogo(const QPixmap &aLogo) { fLogo = aLogo; }
    // The image requests answered so far (by name).
    const QStringList &RequestedImages() const { return fRequested; }

    QVariant loadResource(int aType, const QUrl &aName) override;

private:
    QPixmap fLogo;
    QStringList fRequested;
};
