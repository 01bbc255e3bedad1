#include "sources/file_options_proposal.h"

#include "preview/file_import_helper.h"
#include "shell/host.h"

#include <QCoreApplication>

void ProposeFileOptions(TUiHost &aHost, TFileImportHelper &aSource) {
    const TBusyGuard busy(aHost.BusyState());
    TADEMessageData *line = nullptr;
    aSource.ProposeOptions([&](TExportImportStream *, const QString &aMsg, int aPosition, int) {
        // A small file is done at its first report: it gets no line.
        if (!line && aPosition >= 100)
            return true;
        line = aHost.AddLogMessage(QStringLiteral("%1 %2 %").arg(aMsg).arg(aPosition), line);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return true;
    });
}
