/*
 * Tests TADEMessageServer, the message log. Add puts each new line first, and UpdateListview
 * refills a TADEMessageListView only while the log is marked updated. Lines mark the log only when
 * a value really changes. RecordingView keeps what the log writes and counts the calls that open
 * and close each refill. The last tests cover a view bound with SetMessageControl, which Add
 * refills and can pump events for, and the process-wide log behind GetMessageServer and
 * AddMessage.
 */
#include "messages/ade_message_server.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Records what the log does to a list view.
class RecordingView : public TADEMessageListView {
public:
    struct Item {
        QString time;
        QString caption;
    };
    std::vector<Item> items;
    // Counts BeginUpdateItems calls, which is how the tests tell whether the log touched the view
    // at all.
    int refills = 0;
    // Goes up at each Begin and down at each End; zero after a refill shows the pair was matched.
    int openUpdates = 0;

    void BeginUpdateItems() override {
        ++refills;
        ++openUpdates;
    }
    void ClearItems() override { items.clear(); }
    void AddItem(const QString &aTime, const QString &aCaption) override {
        items.push_back({aTime, aCaption});
    }
    void EndUpdateItems() override { --openUpdates; }
};

// A line created at a chosen time, through the log's line factory.
class FixedTimeLine : public TADEMessageData {
public:
    // SetStartTime replaces the line's start time with a chosen one, so the time column can be
    // compared with a fixed text.
    FixedTimeLine(TADEMessageServer &aOwner, const QString &aCaption, int aMax, TADEMessageState aState,
                  const QDateTime &aTime)
        : TADEMessageData(aOwner, aCaption, aMax, aState) {
        SetStartTime(aTime);
    }
};

TEST(MessageLog, NewestLineComesFirst) {
    TADEMessageServer log;
    TADEMessageData *first = log.Add(QStringLiteral("Import gestartet"), 0, TADEMessageState::msStarting);
    TADEMessageData *second = log.Add(QStringLiteral("Abgleich gestartet"), 0, TADEMessageState::msStarting);
    ASSERT_EQ(log.Count(), 2);
    // The newest line sits at index 0, the first one added at the end.
    EXPECT_EQ(log.GetItem(0), second);
    EXPECT_EQ(log.GetItem(1), first);
    EXPECT_EQ(first->State(), TADEMessageState::msStarting);
    EXPECT_EQ(first->Position(), 0);
    // A line that has not finished yet has no valid end time.
    EXPECT_FALSE(first->EndTime().isValid());

    RecordingView view;
    log.UpdateListview(view);
    ASSERT_EQ(view.items.size(), 2u);
    EXPECT_EQ(view.items[0].caption, QStringLiteral("Abgleich gestartet"));
    EXPECT_EQ(view.items[1].caption, QStringLiteral("Import gestartet"));
    EXPECT_EQ(view.openUpdates, 0);
    EXPECT_FALSE(log.HasUpdates());
}

TEST(MessageLog, TimeColumnShowsStartTimeWhateverTheCaptionSaysLater) {
    TADEMessageServer log;
    const QDateTime created(QDate(2020, 11, 3), QTime(14, 5, 9));
    // Add creates its lines through this factory, which is why the line below can be cast to
    // FixedTimeLine.
    log.SetMessageClass(
        [created](TADEMessageServer &aOwner, const QString &aCaption, int aMax, TADEMessageState aState) {
            return std::make_unique<FixedTimeLine>(aOwner, aCaption, aMax, aState, created);
        });
    TADEMessageData *line = log.Add(QStringLiteral("Start"), 0, TADEMessageState::msStarting);
    EXPECT_NE(dynamic_cast<FixedTimeLine *>(line), nullptr);
    line->SetCaption(QStringLiteral("Ende 23:59:59 31.12.2099"));

    RecordingView view;
    log.UpdateListview(view);
    ASSERT_EQ(view.items.size(), 1u);
    // The time column shows the start time formatted as hours:minutes:seconds day.month.year and
    // takes nothing from the caption.
    EXPECT_EQ(view.items[0].time, QStringLiteral("14:05:09 03.11.2020"));
    EXPECT_EQ(view.items[0].caption, QStringLiteral("Ende 23:59:59 31.12.2099"));
    // Single-digit hours keep their leading zero, the clock is 24-hour.
    EXPECT_EQ(TADEMessageData::FormatTime(QDateTime(QDate(2021, 1, 2), QTime(7, 8, 9))),
              QStringLiteral("07:08:09 02.01.2021"));
    EXPECT_EQ(TADEMessageData::FormatTime(QDateTime(QDate(2021, 1, 2), QTime(19, 0, 0))),
              QStringLiteral("19:00:00 02.01.2021"));
}

TEST(MessageLog, OnlyRealChangesMarkTheLogUpdated) {
    TADEMessageServer log;
    TADEMessageData *line = log.Add(QStringLiteral("Text"), 0, TADEMessageState::msStarting);
    RecordingView view;
    log.UpdateListview(view);
    ASSERT_EQ(view.refills, 1);

    // Setting each field to the value it already holds must not mark the log as updated.
    line->SetCaption(QStringLiteral("Text"));
    line->SetPosition(0);
    line->SetState(TADEMessageState::msStarting);
    EXPECT_FALSE(log.HasUpdates());
    log.UpdateListview(view);
    EXPECT_EQ(view.refills, 1) << "an unchanged log must not touch the view";

    line->SetCaption(QStringLiteral("text")); // exact comparison: case counts
    EXPECT_TRUE(log.HasUpdates());
    log.UpdateListview(view);
    EXPECT_EQ(view.refills, 2);

    // The unary plus turns each captureless lambda into a plain function pointer, so both share
    // one type and fit one initializer list.
    for (auto change : {+[](TADEMessageData &l) { l.SetPosition(5); },
                        +[](TADEMessageData &l) { l.SetState(TADEMessageState::msSuccess); }}) {
        change(*line);
        EXPECT_TRUE(log.HasUpdates());
        log.UpdateListview(view);
        EXPECT_FALSE(log.HasUpdates());
    }
}

TEST(MessageLog, ViewChangedFromOutsideStaysAsItIsWithoutUpdates) {
    TADEMessageServer log;
    log.Add(QStringLiteral("eins"), 0, TADEMessageState::msStarting);
    RecordingView view;
    log.UpdateListview(view);
    // Without updates the next UpdateListview does not clear the view, so an item added from
    // outside stays.
    view.items.push_back({QStringLiteral("x"), QStringLiteral("von aussen")});
    log.UpdateListview(view);
    EXPECT_EQ(view.items.size(), 2u);
}

TEST(MessageLog, EmptyLogMarkedUpdatedLeavesViewAndClearsMark) {
    TADEMessageServer log;
    // Update marks an empty log; UpdateListview then leaves the view untouched but still clears
    // the mark.
    log.Update();
    RecordingView view;
    view.items.push_back({QStringLiteral("x"), QStringLiteral("alt")});
    log.UpdateListview(view);
    EXPECT_EQ(view.refills, 0);
    EXPECT_EQ(view.items.size(), 1u);
    EXPECT_FALSE(log.HasUpdates());
}

TEST(MessageLog, GetItemOutsideTheListThrows) {
    TADEMessageServer log;
    EXPECT_THROW(log.GetItem(0), std::out_of_range);
    log.Add(QStringLiteral("a"), 0, TADEMessageState::msStarting);
    EXPECT_NO_THROW(log.GetItem(0));
    EXPECT_THROW(log.GetItem(1), std::out_of_range);
    EXPECT_THROW(log.GetItem(-1), std::out_of_range);
}

TEST(MessageLog, ChangeNoticeSeesTheNewLineInTheList) {
    TADEMessageServer log;
    std::vector<QString> seen;
    // The notice reads the list itself: Add must place the line before sending it. The second
    // identical caption sends nothing, so three calls give two notices.
    QObject::connect(&log, &TADEMessageServer::Updated,
                     [&] { seen.push_back(log.Count() > 0 ? log.GetItem(0)->Caption() : QString()); });
    TADEMessageData *line = log.Add(QStringLiteral("neu"), 0, TADEMessageState::msStarting);
    line->SetCaption(QStringLiteral("geändert"));
    line->SetCaption(QStringLiteral("geändert"));
    EXPECT_EQ(seen, (std::vector<QString>{QStringLiteral("neu"), QStringLiteral("geändert")}));
}

TEST(MessageLog, BoundViewIsRefilledByAddAndEventsArePumped) {
    int argc = 1;
    char name[] = "test";
    char *argv[] = {name, nullptr};
    // QTimer needs an application object and its event loop, or the timer below could never run.
    QCoreApplication app(argc, argv);

    TADEMessageServer log;
    RecordingView view;
    // Bound without pumping: Add refills the view at once but runs no pending events, so the
    // zero-time timer stays pending.
    log.SetMessageControl(&view, false);
    bool timerRan = false;
    QTimer::singleShot(0, [&] { timerRan = true; });
    log.Add(QStringLiteral("ohne Pumpen"), 0, TADEMessageState::msStarting);
    ASSERT_EQ(view.items.size(), 1u);
    EXPECT_FALSE(timerRan);

    // With pumping on, Add also processes pending events, which lets the timer run.
    log.SetMessageControl(&view, true);
    log.Add(QStringLiteral("mit Pumpen"), 0, TADEMessageState::msStarting);
    ASSERT_EQ(view.items.size(), 2u);
    EXPECT_EQ(view.items[0].caption, QStringLiteral("mit Pumpen"));
    EXPECT_TRUE(timerRan);
    // A caption change alone does not refill a bound view; the window redraws.
    log.GetItem(0)->SetCaption(QStringLiteral("später"));
    EXPECT_EQ(view.items[0].caption, QStringLiteral("mit Pumpen"));
    // Unbinding before the local view is destroyed leaves the log holding no pointer to it.
    log.SetMessageControl(nullptr, false);
}

TEST(MessageLog, ProcessWideLogIsCreatedOnceAndShared) {
    // The process-wide log is created on first use, and later calls return the same object.
    TADEMessageServer *server = GetMessageServer();
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(GetMessageServer(), server);
    // Other tests in the process may already have added lines, so only the growth by one is
    // checked.
    const int before = server->Count();
    TADEMessageData *line = AddMessage(QStringLiteral("Projekt geöffnet"), 0, TADEMessageState::msStarting);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(server->Count(), before + 1);
    EXPECT_EQ(server->GetItem(0), line);

    RecordingView view;
    UpdateMessageList(&view);
    ASSERT_FALSE(view.items.empty());
    EXPECT_EQ(view.items[0].caption, QStringLiteral("Projekt geöffnet"));
    SetMessageControl(&view, false);
    EXPECT_EQ(server->MessageControl(), &view);
    SetMessageControl(nullptr, false);
}

} // namespace
