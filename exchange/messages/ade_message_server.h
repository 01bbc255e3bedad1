#pragma once

#include "messages/ade_message_data.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

// The list view that shows the log, as the user interface implements it: two
// columns (time, caption), newest line first. The log only ever refills it.
class TADEMessageListView {
public:
    virtual ~TADEMessageListView() = default;
    virtual void BeginUpdateItems() = 0;
    virtual void ClearItems() = 0;
    virtual void AddItem(const QString &aTime, const QString &aCaption) = 0;
    virtual void EndUpdateItems() = 0;
};

// The one list of status lines of the whole process. Lines are added at the
// front (index 0 is the newest) and live as long as the log.
class TADEMessageServer : public QObject {
    Q_OBJECT

public:
    using MessageFactory = std::function<std::unique_ptr<TADEMessageData>(
        TADEMessageServer &, const QString &, int, TADEMessageState)>;

    TADEMessageServer();
    ~TADEMessageServer() override;

    // Called by the lines whenever they change; marks the log for redrawing.
    virtual void Update();

    TADEMessageData *Add(const QString &aCaption, int aMaxValue, TADEMessageState aState);
    // Throws std::out_of_range outside 0 .. Count() - 1.
    TADEMessageData *GetItem(int aIndex) const;
    int Count() const { return static_cast<int>(fMessages.size()); }

    bool HasUpdates() const { return fUpdated; }
    TADEMessageListView *MessageControl() const { return fMessageControl; }
    bool AutoUpdate() const { return fAutoUpdate; }
    void SetMessageControl(TADEMessageListView *aList, bool aAutoUpdate);

    // The class of new lines; an empty factory restores the plain line.
    void SetMessageClass(MessageFactory aFactory);

    // Refills aList from the log when something changed since the last refill.
    void UpdateListview(TADEMessageListView &aList);

signals:
    // A line was added or changed. Emitted after the line is in the list, so a
    // receiver may redraw at once (for example through UpdateMessageList).
    void Updated();

private:
    TADEMessageListView *fMessageControl = nullptr; // not owned
    bool fAutoUpdate = false;
    bool fUpdated = false;
    bool fAdding = false;
    std::vector<std::unique_ptr<TADEMessageData>> fMessages; // newest first
    MessageFactory fMessageClass;
};

// The process-wide log: created on first use, nullptr once the process has
// finalised it. aFactory chooses the class of a log that does not exist yet.
TADEMessageServer *GetMessageServer(const std::function<std::unique_ptr<TADEMessageServer>()> &aFactory = {});
// Adds a line to the process-wide log (creating the log); nullptr after finalisation.
TADEMessageData *AddMessage(const QString &aCaption, int aMaxValue, TADEMessageState aState);
// Redraws aList when the log exists; never creates the log.
void UpdateMessageList(TADEMessageListView *aList);
// Binds a list view that Add refreshes itself; never creates the log.
void SetMessageControl(TADEMessageListView *aList, bool aAutoUpdate);
// Frees the log and all its lines; from then on the functions above do nothing.
// Runs by itself at program end; callable earlier, for example from tests.
void FinalizeMessageServer();
