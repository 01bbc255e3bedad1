/*
 * Starts a program with posix_spawnp, with an optional pipe to its standard input and two
 * non-blocking pipes from its output and errors. Pump drains the pipes that poll reports readable
 * into fOutput and fErrors, and closes a pipe at end of file. WaitForLine scans fOutput from
 * fLineStart. Finish alternates Pump with a non-blocking Reap until the child exits or time runs
 * out, and Kill sends SIGKILL and reaps.
 */
#include "child_process.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <unistd.h>

extern char **environ;

namespace {

// Owns the spawn attributes and file actions for the one call.
struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup() {
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    }
    SpawnSetup(const SpawnSetup &) = delete;
    SpawnSetup &operator=(const SpawnSetup &) = delete;
};

struct Pipe {
    int read = -1;
    int write = -1;
    bool Open() {
        int ends[2];
        // dup2 clears O_CLOEXEC only on the copies made onto 0, 1 and 2. Every other pipe end
        // closes in the child, so the child does not hold input.write and sees end of file after
        // CloseInput.
        if (pipe2(ends, O_CLOEXEC) != 0)
            return false;
        read = ends[0];
        write = ends[1];
        return true;
    }
};

void CloseFd(int &aFd) {
    if (aFd >= 0)
        ::close(aFd);
    aFd = -1;
}

} // namespace

ChildProcess::ChildProcess(const QString &aProgram, const QStringList &aArguments)
    : ChildProcess(aProgram, aArguments, Options{}) {}

ChildProcess::ChildProcess(const QString &aProgram, const QStringList &aArguments, const Options &aOptions) {
    std::vector<std::string> strings{aProgram.toStdString()};
    for (const QString &argument : aArguments)
        strings.push_back(argument.toStdString());
    std::vector<char *> argv;
    for (std::string &s : strings)
        argv.push_back(s.data());
    argv.push_back(nullptr);

    Pipe input;
    Pipe output;
    Pipe errors;
    const bool captured = aOptions.output == Output::Captured;
    // errno still holds the failed pipe call's reason. Every end opened so far is closed, and fPid
    // stays -1, so Started() is false.
    if ((aOptions.input && !input.Open()) || (captured && (!output.Open() || !errors.Open()))) {
        fStartError = QStringLiteral("pipe: ") + QString::fromLocal8Bit(std::strerror(errno));
        for (int *fd : {&input.read, &input.write, &output.read, &output.write, &errors.read, &errors.write})
            CloseFd(*fd);
        return;
    }

    SpawnSetup setup;
    if (aOptions.input)
        posix_spawn_file_actions_adddup2(&setup.actions, input.read, STDIN_FILENO);
    else
        posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (captured) {
        posix_spawn_file_actions_adddup2(&setup.actions, output.write, STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&setup.actions, errors.write, STDERR_FILENO);
    }
    // Writing to a child that has gone must not end the test with SIGPIPE,
    // yet the child gets the default back.
    static const bool ignoringPipeSignal = [] { return std::signal(SIGPIPE, SIG_IGN) != SIG_ERR; }();
    (void)ignoringPipeSignal;
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigset_t none;
    sigemptyset(&none);
    // An ignored signal stays ignored across exec, so SIGPIPE is reset to its default in the
    // child. The empty mask clears any signals the calling thread blocks.
    posix_spawnattr_setsigdefault(&setup.attributes, &defaults);
    posix_spawnattr_setsigmask(&setup.attributes, &none);
    posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, argv[0], &setup.actions, &setup.attributes, argv.data(), environ);
    // These ends are closed whether or not the spawn worked; an output.write still open here would
    // keep the read side from ever reporting end of file.
    CloseFd(input.read);
    CloseFd(output.write);
    CloseFd(errors.write);
    fInput = input.write;
    fOutputPipe = output.read;
    fErrorPipe = errors.read;
    for (int fd : {fOutputPipe, fErrorPipe})
        if (fd >= 0)
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    if (rc != 0) {
        fStartError = aProgram + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(rc));
        CloseAll();
        return;
    }
    fPid = pid;
}

ChildProcess::~ChildProcess() {
    if (Running())
        Kill();
    CloseAll();
}

void ChildProcess::CloseAll() {
    CloseFd(fInput);
    CloseFd(fOutputPipe);
    CloseFd(fErrorPipe);
}

bool ChildProcess::Write(const QByteArray &aData) {
    qsizetype done = 0;
    while (fInput >= 0 && done < aData.size()) {
        const ssize_t n = ::write(fInput, aData.constData() + done, size_t(aData.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        // n is 0, or an error such as EPIPE once the child has closed its input; since SIGPIPE is
        // ignored, the failure shows up here.
        if (n <= 0)
            return false;
        done += n;
    }
    return done == aData.size();
}

void ChildProcess::CloseInput() {
    CloseFd(fInput);
}

bool ChildProcess::Pump(int aWaitMs) {
    pollfd fds[2];
    int count = 0;
    for (int fd : {fOutputPipe, fErrorPipe})
        if (fd >= 0)
            fds[count++] = {fd, POLLIN, 0};
    if (count == 0)
        return false;
    if (::poll(fds, nfds_t(count), aWaitMs) < 0)
        return true; // EINTR: the caller asks again
    for (int i = 0; i < count; ++i) {
        if (fds[i].revents == 0)
            continue;
        const bool isOutput = fds[i].fd == fOutputPipe;
        QByteArray &target = isOutput ? fOutput : fErrors;
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                target.append(buffer, n);
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            // EAGAIN only means the pipe is empty for now. End of file or any other error closes
            // that pipe, and Pump stops polling it.
            if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
                CloseFd(isOutput ? fOutputPipe : fErrorPipe);
            break;
        }
    }
    return fOutputPipe >= 0 || fErrorPipe >= 0;
}

bool ChildProcess::Reap(bool aBlock) {
    if (fReaped || !Started())
        return fReaped;
    for (;;) {
        // With WNOHANG a running child gives 0, which ends in false. fStatus keeps the status for
        // NormalExit and ExitCode.
        const pid_t r = ::waitpid(fPid, &fStatus, aBlock ? 0 : WNOHANG);
        if (r == fPid) {
            fReaped = true;
            return true;
        }
        if (r < 0 && errno == EINTR)
            continue;
        return false;
    }
}

bool ChildProcess::WaitForLine(const QByteArray &aLine, int aTimeoutMs) {
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        qsizetype end;
        // Only whole lines are checked; a trailing partial line waits for its newline. Output
        // "ready\npar" matches "ready" and leaves fLineStart at 6.
        while ((end = fOutput.indexOf('\n', fLineStart)) >= 0) {
            const QByteArray line = fOutput.mid(fLineStart, end - fLineStart).trimmed();
            fLineStart = end + 1;
            if (line == aLine)
                return true;
        }
        // Once the output is closed no line can come.
        const qint64 left = aTimeoutMs - clock.elapsed();
        if (fOutputPipe < 0 || left <= 0)
            return false;
        Pump(int(std::min<qint64>(left, 100)));
    }
}

bool ChildProcess::Finish(int aTimeoutMs) {
    if (!Started())
        return false;
    CloseInput();
    QElapsedTimer clock;
    clock.start();
    // Reading while waiting matters: a child that fills a pipe buffer blocks on its write and
    // would never exit.
    while (!Reap(false)) {
        const qint64 left = aTimeoutMs - clock.elapsed();
        if (left <= 0) {
            Kill();
            return false;
        }
        if (!Pump(int(std::min<qint64>(left, 100))))
            ::usleep(10000); // pipes closed (or none): only the exit is awaited
    }
    // What the child wrote before it ended; a grandchild that holds the pipe
    // open does not keep the test waiting.
    Pump(0);
    CloseAll();
    return true;
}

void ChildProcess::Kill() {
    // Does nothing for a child that never started or is already reaped, so Kill after Finish
    // changes nothing.
    if (!Running())
        return;
    ::kill(fPid, SIGKILL);
    // SIGKILL cannot be caught or ignored, so the blocking reap only waits for the child to die.
    // Pump keeps what it wrote before.
    Reap(true);
    Pump(0);
    CloseAll();
}

ChildRun RunChild(const QString &aProgram, const QStringList &aArguments, int aTimeoutMs) {
    ChildProcess child(aProgram, aArguments);
    ChildRun run;
    run.finished = child.Finish(aTimeoutMs);
    run.exitCode = child.ExitCode();
    run.output = child.Output();
    run.errors = child.Errors();
    // A child that never started leaves errors empty, so the start error is put there instead;
    // exitCode stays -1.
    if (!child.Started())
        run.errors = child.StartError().toUtf8();
    return run;
}
