/*
 * Keeps the process-wide log of message lines, newest first, and mirrors it into one list view. A
 * changing line calls Update, which sets fUpdated and emits Updated. UpdateListview rebuilds the
 * view only while fUpdated is set. One server lives in a function-local module; it is created by
 * the first GetMessageServer and destroyed by FinalizeMessageServer or at program end.
 */
#include "messages/ade_message_server.h"

#include <QCoreApplication>

#include <stdexcept>

TADEMessageServer::TADEMessageServer() = default;
TADEMessageServer::~TADEMessageServer() = default;

void TADEMessageServer::Update() {
    fUpdated = true;
    // While Add creates a line it is not in the list yet; Add signals afterwards.
    if (!fAdding)
        emit Updated();
}

TADEMessageData *TADEMessageServer::Add(const QString &aCaption, int aMaxValue, TADEMessageState aState) {
    std::unique_ptr<TADEMessageData> line;
    // The line's constructor calls Update, and fAdding keeps that from signalling before the line
    // is in the list. The catch clears the flag so that later updates signal again.
    fAdding = true;
    try {
        line = fMessageClass ? fMessageClass(*this, aCaption, aMaxValue, aState)
                             : std::make_unique<TADEMessageData>(*this, aCaption, aMaxValue, aState);
    } catch (...) {
        fAdding = false;
        throw;
    }
    fAdding = false;
    TADEMessageData *result = line.get();
    // Inserted at the front, so GetItem(0) is always the newest line.
    fMessages.insert(fMessages.begin(), std::move(line));
    emit Updated();
    if (fMessageControl != nullptr) {
        // The constructor's Update set fUpdated, so this rebuild shows the new line.
        UpdateListview(*fMessageControl);
        // Lets the list repaint while the caller's long operation goes on.
        if (fAutoUpdate && QCoreApplication::instance() != nullptr)
            QCoreApplication::processEvents();
    }
    return result;
}

TADEMessageData *TADEMessageServer::GetItem(int aIndex) const {
    if (aIndex < 0 || aIndex >= Count())
        throw std::out_of_range("List index out of bounds (" + std::to_string(aIndex) + ")");
    return fMessages[static_cast<std::size_t>(aIndex)].get();
}

void TADEMessageServer::SetMessageControl(TADEMessageListView *aList, bool aAutoUpdate) {
    fAutoUpdate = aAutoUpdate;
    fMessageControl = aList;
}

void TADEMessageServer::SetMessageClass(MessageFactory aFactory) {
    fMessageClass = std::move(aFactory);
}

// Rebuilds the whole view from scratch. An empty log leaves the view as it is but still clears the
// flag.
void TADEMessageServer::UpdateListview(TADEMessageListView &aList) {
    if (!fUpdated)
        return;
    if (!fMessages.empty()) {
        aList.BeginUpdateItems();
        // EndUpdateItems runs from the guard's destructor, so it is called even when ClearItems or
        // AddItem throws.
        struct EndUpdate {
            TADEMessageListView &list;
            ~EndUpdate() { list.EndUpdateItems(); }
        } endUpdate{aList};
        aList.ClearItems();
        for (const auto &line : fMessages)
            aList.AddItem(line->StartTimeText(), line->Caption());
    }
    fUpdated = false;
}

namespace {

struct MessageModule {
    std::unique_ptr<TADEMessageServer> server;
    bool finalized = false;
    // With finalized set, GetMessageServer returns null instead of creating a new server.
    ~MessageModule() {
        finalized = true;
        server.reset();
    }
};

MessageModule &Module() {
    static MessageModule module;
    return module;
}

} // namespace

TADEMessageServer *GetMessageServer(const std::function<std::unique_ptr<TADEMessageServer>()> &aFactory) {
    MessageModule &module = Module();
    if (module.finalized)
        return nullptr;
    // The factory is used only when no server exists yet; a factory passed later is ignored.
    if (!module.server)
        module.server = aFactory ? aFactory() : std::make_unique<TADEMessageServer>();
    return module.server.get();
}

TADEMessageData *AddMessage(const QString &aCaption, int aMaxValue, TADEMessageState aState) {
    TADEMessageServer *server = GetMessageServer();
    return server != nullptr ? server->Add(aCaption, aMaxValue, aState) : nullptr;
}

void UpdateMessageList(TADEMessageListView *aList) {
    MessageModule &module = Module();
    // Neither this nor SetMessageControl creates a server; both do nothing before the first
    // GetMessageServer.
    if (module.server && aList != nullptr)
        module.server->UpdateListview(*aList);
}

void SetMessageControl(TADEMessageListView *aList, bool aAutoUpdate) {
    MessageModule &module = Module();
    if (module.server)
        module.server->SetMessageControl(aList, aAutoUpdate);
}

void FinalizeMessageServer() {
    MessageModule &module = Module();
    // The flag is set before the reset, so a GetMessageServer while the server is being destroyed
    // returns null rather than making a new one.
    module.finalized = true;
    module.server.reset();
}
