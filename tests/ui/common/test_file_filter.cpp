/*
 * Table-driven check that QtFileFilter turns registry filters, descriptions and patterns separated
 * by "|", into Qt dialog filters.
 */
#include "common/file_filter.h"

#include <gtest/gtest.h>

namespace {

TEST(FileFilter, RegistryFiltersBecomeQtFilters) {
    struct Case {
        const char *registry, *qt;
    };
    const Case cases[] = {
        {"Alle Dateien(*.*)|*.*", "Alle Dateien (*)"}, // files without extension show too
        {"Alle Dateien(*.*)|*.*|Textdatei|*.txt|CSV-Datei|*.csv",
         "Alle Dateien (*);;Textdatei (*.txt);;CSV-Datei (*.csv)"},
        {"PDF - Datei|*.pdf|Alle Dateien (*.*)|*.*", "PDF - Datei (*.pdf);;Alle Dateien (*)"},
        {"dBase|*.dbf;*.DBF", "dBase (*.dbf *.DBF)"},
        {"", ""},
    };
    // Each input is printed with its failure.
    for (const Case &c : cases)
        EXPECT_EQ(QtFileFilter(QString::fromUtf8(c.registry)), QString::fromUtf8(c.qt)) << c.registry;
}

} // namespace
