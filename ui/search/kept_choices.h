#pragma once

// The choices of a page belong to the open project from the moment the user
// makes them, however he makes them: by mouse, by keyboard or by a screen
// reader's toggle action, which clicks nothing. Each change is stored at once,
// all of a page's values together. A change the project cannot store (a file
// that takes no writes, a full disk) is told to the user, and the page then
// shows again what the project holds. What the program sets while it shows a
// project's choices is no change of the user's and stores nothing.

#include <QScopedValueRollback>

#include <functional>

class QAbstractButton;
class QComboBox;
class QObject;
class TDedupDatabase;
class TUiHost;
class TvtStateManager;

class TKeptChoices {
public:
    // aStore writes the page's choices into the project's state; aShow sets
    // the page's widgets from the state; aApply hands what the page shows to
    // the open project's settings, after the state was written or shown again.
    TKeptChoices(TUiHost &aHost, QObject &aContext, std::function<void(TvtStateManager &)> aStore,
                 std::function<void(const TvtStateManager &)> aShow,
                 std::function<void(TDedupDatabase &)> aApply);
    TKeptChoices(const TKeptChoices &) = delete;
    TKeptChoices &operator=(const TKeptChoices &) = delete;

    // A radio button counts when it is taken (the one left reports too), a
    // check box either way.
    void Watch(QAbstractButton &aButton);
    void Watch(QComboBox &aChoice);

    // The program sets the widgets while the result lives.
    [[nodiscard]] QScopedValueRollback<bool> Restoring() {
        return QScopedValueRollback<bool>(fRestoring, true);
    }

private:
    void Changed();

    TUiHost &fHost;
    QObject &fContext;
    std::function<void(TvtStateManager &)> fStore;
    std::function<void(const TvtStateManager &)> fShow;
    std::function<void(TDedupDatabase &)> fApply;
    bool fRestoring = false;
};
