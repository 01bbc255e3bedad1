#pragma once

// A program the tests start beside themselves (python3 for fixtures, sqlite3,
// the PDF tools, a second test process). Started with posix_spawnp: Qt's
// QProcess starts children through clone(CLONE_VM | CLONE_VFORK), which
// ThreadSanitizer's clone hook follows on the parent's own thread state, and
// from then on it sees no ordering in the parent's atomics and locks.
// The object owns the child: going out of scope kills one still running and
// reaps it.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <sys/types.h>
#include <sys/wait.h>

class ChildProcess {
public:
    enum class Output {
        Captured,  // read into Output() and Errors()
        Inherited, // the test's own standard output and error
    };
    struct Options {
        Output output = Output::Captured;
        // A pipe for standard input (Write, CloseInput); otherwise /dev/null.
        bool input = false;
    };

    // The program is looked up in PATH unless it holds a slash.
    ChildProcess(const QString &aProgram, const QStringList &aArguments);
    ChildProcess(const QString &aProgram, const QStringList &aArguments, const Options &aOptions);
    ~ChildProcess();
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    bool Started() const { return fPid > 0; }
    // Why the start failed (empty when it did not).
    const QString &StartError() const { return fStartError; }
    bool Running() const { return Started() && !fReaped; }

    // Writes all of aData to the child's input; false when it cannot take it.
    bool Write(const QByteArray &aData);
    void CloseInput();

    // Reads until a whole line of the output reads aLine (blanks around it
    // aside); lines before it are passed over and not looked at again. False
    // when the child ended, or the time ran out, before that line came.
    bool WaitForLine(const QByteArray &aLine, int aTimeoutMs);
    // Closes the input, reads all output and reaps the child; a child still
    // running after aTimeoutMs is killed. True when it ended on its own.
    bool Finish(int aTimeoutMs);
    // SIGKILL, then reaps the child.
    void Kill();

    // After Finish or Kill: the child called exit (rather than being ended by
    // a signal), and with which code.
    bool NormalExit() const { return fReaped && WIFEXITED(fStatus); }
    int ExitCode() const { return NormalExit() ? WEXITSTATUS(fStatus) : -1; }
    // Ended on its own with code 0.
    bool Succeeded() const { return NormalExit() && ExitCode() == 0; }

    const QByteArray &Output() const { return fOutput; }
    const QByteArray &Errors() const { return fErrors; }

private:
    // Reads what the pipes hold, waiting at most aWaitMs for more; false once
    // both are closed.
    bool Pump(int aWaitMs);
    // Reaps the child if it ended; true once it is reaped.
    bool Reap(bool aBlock);
    void CloseAll();

    pid_t fPid = -1;
    QString fStartError;
    int fInput = -1;
    int fOutputPipe = -1;
    int fErrorPipe = -1;
    bool fReaped = false;
    int fStatus = 0;
    QByteArray fOutput;
    QByteArray fErrors;
    qsizetype fLineStart = 0; // where WaitForLine looks next
};

// Runs the program to its end (killed after aTimeoutMs) with its output captured.
struct ChildRun {
    bool finished = false; // ended on its own in time
    int exitCode = -1;     // -1 when ended by a signal
    QByteArray output;
    QByteArray errors;
    bool Succeeded() const { return finished && exitCode == 0; }
};
ChildRun RunChild(const QString &aProgram, const QStringList &aArguments, int aTimeoutMs);
