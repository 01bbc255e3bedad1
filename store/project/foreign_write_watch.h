#pragma once

#include <QString>

// Tells whether anyone but the program wrote to an open project file. The
// kernel reports every change of the file (inotify); the connection's own
// writes happen only inside its statements, so a change found before a
// statement or at the end, outside every statement, came from someone else.
// A change made while the program itself is inside a transaction is not told
// apart from its own.
class TForeignWriteWatch {
public:
    TForeignWriteWatch() = default;
    ~TForeignWriteWatch();
    TForeignWriteWatch(const TForeignWriteWatch &) = delete;
    TForeignWriteWatch &operator=(const TForeignWriteWatch &) = delete;

    // Watches aFile from now on. A file that cannot be watched counts as
    // written by someone else: the program cannot vouch for it.
    void Start(const QString &aFile) noexcept;
    // The statement edges of the connection (TSQLite3Database::SetOnStatementEdge):
    // aWrote when the connection wrote since the statement began.
    void StatementEdge(bool aWrote) noexcept;
    // Whether the file was watched since it was opened and every change since
    // was the program's own.
    bool OnlyOwnWrites() noexcept;
    void Stop() noexcept;

private:
    // Whether the file changed since the last call.
    bool Changed() noexcept;

    bool fAdded = false;
    bool fWatched = false;
    bool fForeign = false;
};
