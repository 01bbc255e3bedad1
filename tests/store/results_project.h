#pragma once

#include "project_test_support.h"

// A searched project with known duplicate marks (fixtures/results.sql): two
// imports, pools A and B, three groups and four addresses of no group. TABLE01
// carries the mapped columns KUNDENNR and BEMERKUNG.
class ResultsProjectTest : public ProjectFileTest {
protected:
    // Creates the project and leaves it open.
    void CreateResultsProject();
    // Adds aCount addresses of no group to import 1 (pool A), with ids from 101.
    void AddPlainAddresses(int aCount);
};
