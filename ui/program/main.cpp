#include "common/look.h"
#include "program/database_prompts_registration.h"
#include "program/import_frames_registration.h"
#include "program/main_form.h"
#include "project/checked_files.h"
#include "shell/qt_translations.h"
#include "shell/services.h"
#include "shell/single_instance.h"

#include <QApplication>
#include <QTranslator>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("veTAK Dublettenerkennung"));
    // Before the first window, so that Qt's own dialogs and menus speak German.
    const std::unique_ptr<QTranslator> qtGerman = QtGermanTranslator();
    if (qtGerman)
        QApplication::installTranslator(qtGerman.get());
    UiServices services;

    // Held until the program ends.
    TSingleInstance instance;
    if (!instance.TryAcquire()) {
        services.MessageDialog(nullptr, instance.RefusalReason(), TMsgDlgType::Warning, TMsgDlgButtons::Ok);
        return 1;
    }

    QApplication::setFont(VetakLook::ProgramFont(13));
    InitUiResources();
    RegisterImportFrames();
    RegisterDatabasePrompts(services);
    // A project selected again, unchanged since its last check, opens without the check.
    TCheckedFiles::Install(std::make_unique<TCheckedFiles>(TCheckedFiles::DefaultStoreFile()));

    TMainForm window(services);
    window.show();
    return app.exec();
}
