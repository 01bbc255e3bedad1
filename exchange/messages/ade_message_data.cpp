/*
 * Each setter stores a value only when it differs and then calls the owning server's Update, which
 * marks the log as changed and signals. The constructor calls Update as well; the server holds
 * that signal back while it is still adding the line.
 */
#include "messages/ade_message_data.h"

#include "messages/ade_message_server.h"
#include "text/german_format.h"

TADEMessageData::TADEMessageData(TADEMessageServer &aOwner, const QString &aCaption, int aMaxValue,
                                 TADEMessageState aState)
    : fOwner(aOwner), fCaption(aCaption), fStartTime(QDateTime::currentDateTime()), fMaxValue(aMaxValue),
      fState(aState) {
    fOwner.Update();
}

void TADEMessageData::SetCaption(const QString &aCaption) {
    if (aCaption == fCaption)
        return;
    fCaption = aCaption;
    fOwner.Update();
}

void TADEMessageData::SetPosition(int aPosition) {
    if (aPosition == fPosition)
        return;
    fPosition = aPosition;
    fOwner.Update();
}

void TADEMessageData::SetState(TADEMessageState aState) {
    if (aState == fState)
        return;
    fState = aState;
    fOwner.Update();
}

QString TADEMessageData::FormatTime(const QDateTime &aTime) {
    return FormatTimeDate(aTime);
}

QString TADEMessageData::StartTimeText() const {
    return FormatTime(fStartTime);
}
