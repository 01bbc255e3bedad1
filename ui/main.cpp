/*
 * Starts the program. A second running instance gets a warning and exit code 1. Otherwise the
 * font, resources, import frames and database prompts are set up before the main window is shown
 * and the event loop runs.
 */
#include "dialogs/database_prompts_registration.h"
#include "frames/import_frames_registration.h"
#include "shell/look.h"
#include "shell/main_form.h"
#include "shell/services.h"
#include "shell/single_instance.h"

#include <QApplication>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("veTAK Dublettenerkennung"));
    UiServices services;

    // Held until the program ends.
    TSingleInstance instance;
    // The check comes before any setup or window, so a refused start shows only the message.
    if (!instance.TryAcquire()) {
        services.MessageDialog(nullptr, QString::fromUtf8(TSingleInstance::RefusalText), TMsgDlgType::Warning,
                               TMsgDlgButtons::Ok);
        return 1;
    }

    QApplication::setFont(VetakLook::ProgramFont(13));
    InitUiResources();
    RegisterImportFrames();
    RegisterDatabasePrompts(services);

    TMainForm window(services);
    window.show();
    return app.exec();
}
