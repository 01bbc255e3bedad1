#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>

class TADEMessageServer;

// State of a log line. Every line the program adds starts as msStarting and
// keeps that state; the values are part of the line's data all the same.
enum class TADEMessageState : std::uint8_t {
    msUnknown = 0,
    msStarting = 1,
    msProgress = 2,
    msSuccess = 3,
    msFailed = 4,
};

// One line of the process-wide message log. The log owns its lines; a running
// operation keeps a pointer to its line and rewrites the caption step by step.
class TADEMessageData {
public:
    TADEMessageData(TADEMessageServer &aOwner, const QString &aCaption, int aMaxValue,
                    TADEMessageState aState);
    virtual ~TADEMessageData() = default;

    TADEMessageData(const TADEMessageData &) = delete;
    TADEMessageData &operator=(const TADEMessageData &) = delete;

    const QString &Caption() const { return fCaption; }
    void SetCaption(const QString &aCaption);

    const QDateTime &StartTime() const { return fStartTime; }
    const QDateTime &EndTime() const { return fEndTime; }

    int Position() const { return fPosition; }
    void SetPosition(int aPosition);

    TADEMessageState State() const { return fState; }
    void SetState(TADEMessageState aState);

    // The text of the time column of the list view: "hh:nn:ss dd.mm.yyyy".
    QString StartTimeText() const;
    static QString FormatTime(const QDateTime &aTime);

protected:
    // Only for tests and descendants that recreate a line at a known time.
    void SetStartTime(const QDateTime &aTime) { fStartTime = aTime; }

private:
    TADEMessageServer &fOwner;
    QString fCaption;
    QDateTime fStartTime;
    QDateTime fEndTime; // invalid: never set by the program
    QString fInfo;
    int fPosition = 0;
    int fMaxValue = 0;
    TADEMessageState fState = TADEMessageState::msUnknown;
};
