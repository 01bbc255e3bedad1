#pragma once

// What happens to the open project that other pages must follow. A page
// raises an event; the window, the one place that knows every page, decides
// who answers it. Handlers run at once, in the order they were connected, and
// an exception of a handler reaches the page that raised the event, as a
// direct call would.

#include <functional>
#include <vector>

class TSQLiteMemDataset;
class TvtStateManager;

template <typename... TArgs>
class TProjectEvent {
public:
    using THandler = std::function<void(TArgs...)>;
    void Connect(THandler aHandler) { fHandlers.push_back(std::move(aHandler)); }
    void Raise(TArgs... aArgs) const {
        for (const THandler &handler : fHandlers)
            handler(aArgs...);
    }

private:
    std::vector<THandler> fHandlers;
};

struct TProjectEvents {
    // The project was opened: its saved choices go back on the pages.
    TProjectEvent<> ProjectOpened;
    // The project's imports changed: their list is read anew ...
    TProjectEvent<> ImportsChanged;
    // ... and shown (null: no project) ...
    TProjectEvent<const TSQLiteMemDataset *> ImportListLoaded;
    // ... and offered where the export chooses among them.
    TProjectEvent<> ImportListShown;
    // An import just ended: the rows of the chosen import are read anew.
    TProjectEvent<> ImportEnded;
    // The project is about to drop its imports: lists over them let go first.
    TProjectEvent<> ImportsReleasing;
    // The rows of the chosen import on screen are out of date.
    TProjectEvent<> ImportedRowsOutdated;
    // The source's preview no longer fits the project.
    TProjectEvent<> PreviewOutdated;
    // The run page's figures no longer fit the project's addresses.
    TProjectEvent<> RunOutdated;
    // Marks were changed outside a search (review, deleted duplicates).
    TProjectEvent<> MarksChanged;
    // The search options of the project were shown; the passes follow them.
    TProjectEvent<const TvtStateManager &> DedupOptionsLoaded;
    // The targets offered in the mapping row changed.
    TProjectEvent<> FieldAliasesChanged;
    // "Erweiterte Einstellungen freischalten" was switched.
    TProjectEvent<bool> ExtendedOptionsToggled;
};
