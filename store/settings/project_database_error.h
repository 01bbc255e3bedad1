#pragma once

#include "project/storage_failure.h"

#include <QString>

#include <stdexcept>

// The projects database could not be opened, told in German with its file:
// in use by another program, damaged, write-protected, or otherwise out of
// reach. The project files themselves are separate files and never touched.
class EProjectDatabaseError : public std::runtime_error {
public:
    using TKind = TProjectDatabaseTrouble;

    // aDetail: what the system or SQLite said, shown after the text.
    EProjectDatabaseError(TKind aKind, const QString &aFile, const QString &aDetail = {});

    TKind Kind() const { return fKind; }
    QString File() const { return fFile; }
    QString Message() const { return fMessage; }

private:
    TKind fKind;
    QString fFile;
    QString fMessage;
};
