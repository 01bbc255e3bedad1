#pragma once

// The file a preview was read from, as it was then. The mapping of an import
// is made on the preview: a file written anew since (columns gone, others in
// their place) no longer fits it, and a failed import must say so.

#include <QDateTime>
#include <QString>

class TPreviewedFile {
public:
    void Remember(const QString &aFile, int aColumns);
    void Forget() { *this = TPreviewedFile(); }

    // For a failed import: when the file changed since its preview, a note
    // saying so (with aColumnsNow, the columns the import found, where they
    // differ) and what to do; empty when it did not, or is gone altogether
    // (the failure itself says that).
    QString ChangeNote(int aColumnsNow) const;

private:
    QString fFile;
    qint64 fSize = -1;
    QDateTime fModified;
    int fColumns = 0;
};
