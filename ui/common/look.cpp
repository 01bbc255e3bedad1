#include "common/look.h"

#include <QFile>
#include <QGuiApplication>
#include <QStringList>

// Q_INIT_RESOURCE must be used outside of any namespace.
static void InitResourcesOnce() {
    Q_INIT_RESOURCE(ui_resources);
}

void InitUiResources() {
    static const bool done = (InitResourcesOnce(), true);
    (void)done;
}

namespace VetakLook {

QFont ProgramFont(int aPixelSize, bool aBold) {
    QFont font;
    font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans")});
    font.setPixelSize(aPixelSize);
    font.setBold(aBold);
    return font;
}

QPixmap Picture(const QString &aName) {
    InitUiResources();
    const bool highResolution = qApp != nullptr && qApp->devicePixelRatio() > 1.0;
    // A name ending in "@2x" gets a device pixel ratio of 2 when loaded.
    QPixmap picture(
        QStringLiteral(":/vetak/%1%2.png").arg(aName, highResolution ? QStringLiteral("@2x") : QString()));
    return picture;
}

QByteArray PrintPicture(const QString &aName) {
    InitUiResources();
    QFile file(QStringLiteral(":/vetak/%1@2x.png").arg(aName));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace VetakLook
