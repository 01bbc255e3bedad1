/*
 * Shows the start page: a borderless text view without scroll bars that holds the logo, the
 * introduction and a web link. A clicked link is not followed by the view; it is passed to the
 * host's services. ShowStartupProblem replaces the whole text with red paragraphs and the logo
 * when start-up cannot go on.
 */
#include "projects/welcome_page.h"

#include "common/look.h"
#include "projects/welcome_browser.h"
#include "results/maker_web_site.h"
#include "shell/host.h"

#include <QTextDocument>
#include <QVBoxLayout>

TWelcomePage::TWelcomePage(TUiHost &aHost, QWidget *aParent)
    : TWizardPage(aHost, TWizardPageId::Welcome, aParent) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    fBrowser = new TWelcomeBrowser(this);
    fBrowser->setObjectName(QStringLiteral("htmlFirstPage"));
    fBrowser->setFrameShape(QFrame::NoFrame);
    // Both scroll bars are off, so the text must fit the page.
    fBrowser->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fBrowser->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fBrowser->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // The view follows no links itself; anchorClicked hands each one to LinkClicked.
    fBrowser->setOpenLinks(false);
    fBrowser->setFocusPolicy(Qt::NoFocus);
    QPalette colors = fBrowser->palette();
    colors.setColor(QPalette::Base, VetakLook::FormColor);
    fBrowser->setPalette(colors);
    // 10 points at 96 dots per inch.
    fBrowser->setFont(VetakLook::ProgramFont(13));
    fBrowser->document()->setDocumentMargin(5);
    // The logo is set before setHtml, since the browser answers the text's image request with it.
    fBrowser->SetLogo(VetakLook::Picture(QStringLiteral("logo")));
    // At start-up the placeholder is empty.
    fBrowser->setHtml(WelcomeHtml(QString()));
    layout->addWidget(fBrowser);
    connect(fBrowser, &QTextBrowser::anchorClicked, this,
            [this](const QUrl &aLink) { Host().RunAction([&] { LinkClicked(aLink); }); });
}

QString TWelcomePage::Title() const {
    return QStringLiteral("veTAK - Deduplizierung von Adressbeständen");
}

QString TWelcomePage::Subtitle() const {
    return QStringLiteral(
        "Deduplizieren Sie Adressbestände mit mehreren Millionen Adressen in wenigen einfachen Schritten. "
        "Daten auswählen, zuordnen, importieren, deduplizieren und exportieren mit wenig Aufwand. ");
}

namespace {

// The img source name is not looked up, because the browser answers any image request with the
// logo; width and height fix its size at 220 by 136.
const char *const cLogoHtml =
    "<br><center><img src=\"sorvia\" border=\"0\" width=\"220\" height=\"136\"></center>";

} // namespace

QString TWelcomePage::WelcomeHtml(const QString &aPlaceholder) {
    // %1 sits between the module list and the web site line; %2 fills both the link target and its
    // visible text.
    return QString::fromLatin1(cLogoHtml) +
           QStringLiteral(
               "Wir freuen uns, Ihnen unsere neue, leistungsstarke Software vorstellen zu dürfen, mit der "
               "Sie "
               "schnell und einfach doppelte Einträge in Ihrem Adressbestand ausfindig machen können."
               "<br><br>Folgende Zusatzmodule sind auf Anfrage verfügbar:"
               "<ul><li>Vor-/Nachnamenskorrektur</li>"
               "<li>Anspielung eines Schätzalters anhand des Vornamens</li>"
               "<li>Ethnische Zuordnung anhand Vor-/Nachnamensmerkmale (türkisch/russisch)</li>"
               "<li>Schnittstelle zu Programmen für die Korrektur von Postadressen</li>"
               "<li>Geokodierung und Filialzuordnung</li></ul>"
               "<br>%1<br>Besuchen Sie unsere Webseite unter <a href=\"%2\">%2</a>")
               .arg(aPlaceholder, QString::fromLatin1(cMakerWebSite));
}

void TWelcomePage::ShowStartupProblem(const QString &aText) {
    QString paragraphs;
    // Example: "A\n\nB\nC" becomes two bold red paragraphs, "A" and "B<br>C"; runs of blank lines
    // give no empty paragraphs.
    for (const QString &paragraph : aText.split(QStringLiteral("\n\n"), Qt::SkipEmptyParts))
        paragraphs += QStringLiteral("<p style=\"color:#a00000\"><b>%1</b></p>")
                          .arg(paragraph.toHtmlEscaped().replace(u'\n', QStringLiteral("<br>")));
    // The page has no room to scroll: the reason and the logo only.
    fBrowser->setHtml(paragraphs + QString::fromLatin1(cLogoHtml));
}

void TWelcomePage::LinkClicked(const QUrl &aLink) {
    Host().Services().OpenUrl(aLink);
}
