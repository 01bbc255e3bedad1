#pragma once

// For a test program that writes PDFs through Pango: include it in exactly one
// source file of the program.

#include <cairo.h>
#include <pango/pangocairo.h>

#include <gtest/gtest.h>

// fontconfig, loaded by Pango, loses one small block while it parses its
// configuration, once per process; only leaks allocated inside it are ignored.
extern "C" const char *__lsan_default_suppressions();
extern "C" const char *__lsan_default_suppressions() {
    return "leak:libfontconfig.so.1\n";
}

namespace {

// Pango keeps one font map with fontconfig's caches for the whole process;
// releasing it at the end lets the leak checker see only real leaks.
class FontCacheRelease : public ::testing::Environment {
public:
    void TearDown() override {
        pango_cairo_font_map_set_default(nullptr);
        cairo_debug_reset_static_data();
    }
};
const auto *const cFontCacheRelease = ::testing::AddGlobalTestEnvironment(new FontCacheRelease);

} // namespace
