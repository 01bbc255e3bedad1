#include "shell/main_form.h"
#include "shell/services.h"

#include <QApplication>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("veTAK Dublettenerkennung"));
    UiServices services;
    TMainForm window(services);
    window.show();
    return app.exec();
}
