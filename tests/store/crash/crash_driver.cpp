// A process for the kill tests: runs one long project operation as the window
// does and reports its steps on standard output, so the test knows when to
// kill it.
//   crash_driver import <project> <csv file>
//   crash_driver search <project> <similarity library> <pause in ms>
// Prints "start" before the operation, "marking" at each progress step of
// writing the marks, "reload" when the search reports its end (pausing at
// both), "done" after the operation; exit code 0 only then.

#include "planted_address_list.h"
#include "window_import.h"

#include "import/vt_import_fields.h"
#include "project/dedup_database.h"
#include "settings/vetak_thresholds.h"
#include "streams/descriptor_parser.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>
#include <exception>

namespace {

void Say(const char *aLine) {
    std::fputs(aLine, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

bool Import(TDedupDatabase &aProject, const QString &aCsv) {
    Say("start");
    ImportAsTheWindowDoes(aProject, aCsv,
                          QStringLiteral("FILE=%1/HEADER=Y/FIELDCHAR=#59/TEXTQUALIFIER=#34/CHARSET=UTF8")
                              .arg(TDescriptorParser::EscapeValue(aCsv)),
                          PlantedListMapping(), imOverride);
    return true;
}

bool Search(TDedupDatabase &aProject, const QString &aLibrary, int aMarkingPause) {
    aProject.SetSimLibraryFile(aLibrary);
    TvetakThresholds matrices;
    Say("start");
    return aProject.RunDedup(
        *matrices.ThresholdsByID(-2), [&](TDedupAction aAction, int, int, int, TADEMessageData *) {
            if (aAction == TDedupAction::daMarking || aAction == TDedupAction::daReload) {
                Say(aAction == TDedupAction::daMarking ? "marking" : "reload");
                // A progress display that takes its time holds the run at
                // these moments long enough to be killed there.
                QThread::msleep(unsigned(aMarkingPause));
            }
            return true;
        });
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fputs("usage: crash_driver import <project> <csv> | search <project> <library> <ms>\n", stderr);
        return 2;
    }
    try {
        TDedupDatabase project;
        project.OpenDatabase(args[2]);
        const bool ok = args[1] == QLatin1String("import")
                            ? Import(project, args[3])
                            : Search(project, args[3], args.size() > 4 ? args[4].toInt() : 0);
        project.Close();
        if (!ok)
            return 1;
        Say("done");
        return 0;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
