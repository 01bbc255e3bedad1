/*
 * Builds the searched fixture project and adds plain rows to it. The program first makes and
 * closes an empty project file. TABLE01 is then remade with the two mapped columns and filled by
 * the results script, and the project is opened again.
 */
#include "results_project.h"

void ResultsProjectTest::CreateResultsProject() {
    OpenProject();
    CloseProject();
    CreateTable01(ProjectFile(),
                  {QStringLiteral("[KUNDENNR] NVARCHAR(255)"), QStringLiteral("[BEMERKUNG] NVARCHAR(255)")});
    RunFileScript(ProjectFile(), FixtureScript(QStringLiteral("results.sql")));
    OpenProject();
}

void ResultsProjectTest::AddPlainAddresses(int aCount) {
    // With aCount 3 the recursion gives i = 101 to 103: each row gets import key N101 and so on,
    // numbered names and KUNDENNR equal to its id.
    RunFileScript(
        ProjectFile(),
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 101 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                       "INSERT INTO TABLE01(_VT_ID_, _VT_TABLEID_, _VT_PRIO_, _VT_IMPORTID_, _VT_IMPORTKEY_, "
                       "_VT_FIRSTNAME_, _VT_LASTNAME_, _VT_LOCATION1_, KUNDENNR) "
                       "SELECT i, 'A', 2, 1, 'N' || i, 'Vorname ' || i, 'Name ' || i, 'Ort', i FROM n")
            .arg(100 + aCount));
}
