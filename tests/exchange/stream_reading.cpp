/*
 * Helpers for stream tests: ReadContent takes the field names, then every record from the current
 * one up to Eof as strings. RaisedMessage returns the message of the EADEError an action throws.
 */
#include "stream_reading.h"

StreamContent ReadContent(TImportStream &aStream) {
    StreamContent content;
    for (int i = 0; i < aStream.FieldCount(); ++i)
        content.fields << aStream.GetField(i)->Fieldname();
    // Starts at the current record without calling First, so the stream must already be open; it
    // is left at Eof.
    for (; !aStream.Eof(); aStream.Next()) {
        QStringList record;
        for (int i = 0; i < aStream.FieldCount(); ++i)
            record << aStream.GetField(i)->AsString();
        content.records.push_back(record);
    }
    return content;
}

QString RaisedMessage(const std::function<void()> &aAction) {
    try {
        aAction();
    } catch (const EADEError &e) {
        return e.Message();
    }
    return QStringLiteral("kein Fehler");
}
