/*
 * Moves a one-pass result forward through FetchRow and releases its database when it is freed or
 * detached; once at Eof or detached, Next only empties the values.
 */
#include "database/ade_forward_dataset.h"

#include "database/ade_database.h"

TADEForwardDataset::~TADEForwardDataset() {
    if (fDatabase)
        fDatabase->ForwardClosed(this);
}

void TADEForwardDataset::First() {
    if (!fBof)
        RaiseForwardOnly();
}

void TADEForwardDataset::Next() {
    if (fEof || !fDatabase || !FetchRow()) {
        fEof = true;
        for (QString &value : fValues)
            value.truncate(0);
        return;
    }
    fBof = false;
}

void TADEForwardDataset::ReadFirst() {
    fValues.resize(fColumns.size());
    Next();
    // Bof is set again after the read-ahead, so First stays allowed until the first Next.
    fBof = true;
}

void TADEForwardDataset::Detach() {
    try {
        Release();
    } catch (...) {
        // The connection closes next; what it still had to send is lost anyway.
    }
    fDatabase = nullptr;
    fEof = true;
}
