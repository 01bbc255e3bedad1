/*
 * Turns widget changes into stored project choices. Watch connects buttons and combo boxes to
 * Changed, which writes the page's state through the host's action runner. When that write fails,
 * Changed shows the project's state on the page again, and in every case it then applies what the
 * page shows to the open project. Restoring wraps the widget updates that fShow makes, so they do
 * not come back into Changed as a change of the user's.
 */
#include "search/kept_choices.h"

#include "project/dedup_database.h"
#include "project/vt_state_manager.h"
#include "shell/host.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QRadioButton>

TKeptChoices::TKeptChoices(TUiHost &aHost, QObject &aContext, std::function<void(TvtStateManager &)> aStore,
                           std::function<void(const TvtStateManager &)> aShow,
                           std::function<void(TDedupDatabase &)> aApply)
    : fHost(aHost), fContext(aContext), fStore(std::move(aStore)), fShow(std::move(aShow)),
      fApply(std::move(aApply)) {}

void TKeptChoices::Watch(QAbstractButton &aButton) {
    const bool radio = qobject_cast<QRadioButton *>(&aButton) != nullptr;
    // fContext is the connection's context object, so the lambda is dropped when that object is
    // destroyed. A radio button reports both the one taken and the one left; only the taken one
    // passes.
    QObject::connect(&aButton, &QAbstractButton::toggled, &fContext, [this, radio](bool aChecked) {
        if (aChecked || !radio)
            Changed();
    });
}

void TKeptChoices::Watch(QComboBox &aChoice) {
    QObject::connect(&aChoice, &QComboBox::currentIndexChanged, &fContext, [this] { Changed(); });
}

void TKeptChoices::Changed() {
    if (fRestoring)
        return;
    TDedupDatabase *project = fHost.DedupDatabase();
    if (!project || !project->Connected() || !project->State())
        return;
    const bool stored = fHost.RunAction([this, project] { project->WriteStates(fStore); });
    // The database is looked up again after the action rather than reusing project, so a project
    // that is no longer open or has no state gets nothing shown or applied.
    TDedupDatabase *open = fHost.DedupDatabase();
    if (!open || !open->State())
        return;
    if (!stored) {
        // Told already; the page must not show a choice the project does not hold.
        const auto restoring = Restoring();
        fShow(*open->State());
    }
    // The project's settings follow what the page shows, stored or shown again.
    fApply(*open);
}
