#include "messages/ade_message_server.h"

#include <gtest/gtest.h>

namespace {

class CountingView : public TADEMessageListView {
public:
    int calls = 0;
    void BeginUpdateItems() override { ++calls; }
    void ClearItems() override { ++calls; }
    void AddItem(const QString &, const QString &) override { ++calls; }
    void EndUpdateItems() override { ++calls; }
};

class CountingServer : public TADEMessageServer {};

// One test, because the process-wide log has one life: before first use,
// in use, finalised.
TEST(MessageLogLifecycle, FromFirstUseToFinalisation) {
    CountingView view;
    UpdateMessageList(&view);
    SetMessageControl(&view, true);
    EXPECT_EQ(view.calls, 0);

    // The log did not come into being above: the first GetMessageServer still
    // chooses its class.
    TADEMessageServer *server = GetMessageServer([] { return std::make_unique<CountingServer>(); });
    ASSERT_NE(dynamic_cast<CountingServer *>(server), nullptr);
    EXPECT_EQ(server->MessageControl(), nullptr);
    EXPECT_EQ(server->Count(), 0);
    EXPECT_NE(AddMessage(QStringLiteral("eins"), 0, TADEMessageState::msStarting), nullptr);

    FinalizeMessageServer();
    EXPECT_EQ(GetMessageServer(), nullptr);
    EXPECT_EQ(AddMessage(QStringLiteral("zu spät"), 0, TADEMessageState::msStarting), nullptr);
    UpdateMessageList(&view);
    SetMessageControl(&view, true);
    EXPECT_EQ(view.calls, 0);
}

} // namespace
