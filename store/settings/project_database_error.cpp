/*
 * Builds the German text once from kind, file and detail; Message returns that same text as
 * what().
 */
#include "settings/project_database_error.h"

EProjectDatabaseError::EProjectDatabaseError(TKind aKind, const QString &aFile, const QString &aDetail)
    : std::runtime_error(ProjectDatabaseFailureText(aKind, aFile, aDetail).toStdString()), fKind(aKind),
      fFile(aFile), fMessage(QString::fromUtf8(what())) {}
