/*
 * Lets a test run as an ordinary user. BecomeOrdinaryUser gives up root for good.
 * RunTestAsOrdinaryUser starts this same program again, limited to one disabled test, with TMPDIR
 * on a shared sticky folder, then puts TMPDIR back and reports failure unless exactly that one
 * test passed.
 */
#include "ordinary_user.h"

#include <QFile>
#include <QTemporaryDir>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

bool BecomeOrdinaryUser() {
    if (::geteuid() != 0)
        return true;
    const gid_t nobody = 65534;
    // Groups and group id must be set before the user id, because once the user id is no longer
    // root they can no longer be changed. The last check confirms the change took.
    return ::setgroups(1, &nobody) == 0 && ::setresgid(nobody, nobody, nobody) == 0 &&
           ::setresuid(nobody, nobody, nobody) == 0 && ::geteuid() == nobody;
}

ChildRun RunTestAsOrdinaryUser(const QString &aTest, int aTimeoutMs) {
    QTemporaryDir shared;
    ::chmod(QFile::encodeName(shared.path()).constData(), 01777);
    const QByteArray oldTemp = qgetenv("TMPDIR");
    const bool hadTemp = qEnvironmentVariableIsSet("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(shared.path()));
    // /proc/self/exe resolves to this test program, so the child runs the same tests.
    ChildRun run = RunChild(
        QFile::symLinkTarget(QStringLiteral("/proc/self/exe")),
        {QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=") + aTest},
        aTimeoutMs);
    if (hadTemp)
        qputenv("TMPDIR", oldTemp);
    else
        qunsetenv("TMPDIR");
    // A filter that matched nothing passes too.
    if (!run.output.contains("[  PASSED  ] 1 test."))
        run.exitCode = run.finished && run.exitCode == 0 ? 1 : run.exitCode;
    return run;
}
