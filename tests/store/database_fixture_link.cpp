// The database fixtures of the exchange tests, built once more for the
// store's tests: imports read the same tables and sample files.
#include "../exchange/database_fixture.cpp"
