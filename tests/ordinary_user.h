#pragma once

// What an ordinary user meets (file modes, which root passes over) is tested
// in a second process of the test program that gives up root before it looks.

#include "child_process.h"

#include <QString>

// In a process run by root: becomes the user and group nobody (65534) for
// good, without further groups; false when that fails. Any other user stays
// who he is.
bool BecomeOrdinaryUser();

// A first base of a test fixture that gives up root before the fixture makes
// its folders, so that they are the user's and file modes bind him.
struct OrdinaryUserFirst {
    OrdinaryUserFirst() : fBecame(BecomeOrdinaryUser()) {}
    bool fBecame;
};

// Runs the disabled test aTest ("Suite.DISABLED_Name") of this test program
// in a process of its own with TMPDIR on a folder every user may write, so
// that what it makes after BecomeOrdinaryUser is its own. Succeeded() only
// when that one test ran and passed.
ChildRun RunTestAsOrdinaryUser(const QString &aTest, int aTimeoutMs);
