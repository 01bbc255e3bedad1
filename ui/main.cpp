#include <QApplication>
#include <QLabel>

// Stands in for the main window until the wizard is built.
int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("veTAK Dublettenerkennung\n\nDie Benutzeroberfläche ist noch nicht fertig."));
    label.setWindowTitle(QStringLiteral("veTAK Dublettenerkennung"));
    label.setAlignment(Qt::AlignCenter);
    label.resize(480, 160);
    label.show();
    return app.exec();
}
