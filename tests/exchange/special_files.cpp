/*
 * Creates files that are not regular files so tests can check what a source refuses: a FIFO, a
 * link to /dev/zero, a folder or a UNIX socket. It also builds the German refusal message such a
 * source is expected to give. HangGuard arms a SIGALRM for the lifetime of one guard object.
 */
#include "special_files.h"

#include <QDir>
#include <QFile>

#include <csignal>
#include <cstring>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The file stays when the socket is closed.
bool MakeSocket(const QByteArray &aPath) {
    sockaddr_un address{};
    // sun_path needs room for the path plus its terminating NUL, so a path of exactly sizeof
    // sun_path is refused as well. The zero-initialised address keeps the copied path terminated.
    if (size_t(aPath.size()) >= sizeof address.sun_path)
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, aPath.constData(), size_t(aPath.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    // The socket file is made by bind; close runs whether or not bind succeeded, so the descriptor
    // never leaks.
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

} // namespace

bool MakeSpecialFile(TSpecialFile aKind, const QString &aPath) {
    const QByteArray path = QFile::encodeName(aPath);
    switch (aKind) {
    case TSpecialFile::Fifo:
        // Mode 0600 lets only the owner open the pipe.
        return ::mkfifo(path.constData(), 0600) == 0;
    case TSpecialFile::DeviceLink:
        return QFile::link(QStringLiteral("/dev/zero"), aPath);
    case TSpecialFile::Folder:
        return QDir().mkdir(aPath);
    case TSpecialFile::Socket:
        return MakeSocket(path);
    }
    return false;
}

QString SpecialFileRefusal(TSpecialFile aKind, const QString &aPath) {
    // Indexed by the enum value, so the order must match the declaration: Fifo, DeviceLink,
    // Folder, Socket.
    const char *kinds[] = {"eine benannte Pipe (FIFO)", "ein Gerät", "ein Ordner", "ein Socket"};
    return QStringLiteral("\"%1\" kann nicht gelesen werden: das ist %2, keine gewöhnliche Datei.")
        .arg(aPath, QString::fromUtf8(kinds[int(aKind)]));
}

HangGuard::HangGuard(unsigned aSeconds) {
    // The handler uses only write and _exit; sizeof text - 1 leaves out the trailing NUL, and
    // (void)! discards write's result.
    std::signal(SIGALRM, [](int) {
        constexpr char text[] = "a special file as source blocked or was read without end\n";
        (void)!::write(STDERR_FILENO, text, sizeof text - 1);
        ::_exit(1);
    });
    ::alarm(aSeconds);
}

// alarm(0) cancels a pending alarm so a test that finished in time does not end the process later;
// the handler stays installed.
HangGuard::~HangGuard() {
    ::alarm(0);
}
