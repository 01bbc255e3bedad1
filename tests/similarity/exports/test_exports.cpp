/*
 * Checks the shared library's dynamic interface as a host sees it: every always-present interface
 * name resolves through dlsym, each separately built group is present whole or not at all, nm
 * shows no other defined symbol, readelf shows no relocation naming an interface function, a
 * dlopened copy answers measures and init/deinit, and the public header compiles as strict C11.
 * run captures the text output of nm, readelf and cc through a shell pipe, and library_handle
 * opens and closes the library around a test.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "include/vetak32sim.h"

namespace {

// The whole interface: the names a host looks up.
const std::set<std::string> interface_names = {
    "init",
    "deinit",
    "set_threshold",
    "set_weights",
    "enable_fast_comparison",
    "disable_fast_comparison",
    "init_snm",
    "add_address",
    "add_address_array",
    "calculate_similarity",
    "calculate_similarity_array",
    "normalize_string",
    "replace_unicode",
    "get_name_similarity",
    "jaro",
    "jarowinkler",
    "jaccard",
    "levenshtein_distance",
    "levenshtein_similarity",
    "monge_elkan",
    "minimum",
    "simJaccardLevenshtein",
    "simJaccardJaroWinkler",
    "set_similarity_function",
    "set_attribute_sim_func",
};

// The comparers and the window engine are built separately: each group of names
// comes into the library as a whole, never in part. Everything else is always there.
const std::vector<std::set<std::string>> names_built_elsewhere = {
    {"calculate_similarity", "get_name_similarity"},
    {"init_snm", "add_address", "add_address_array", "calculate_similarity_array"},
};

// True when name belongs to any group in names_built_elsewhere; such names are then checked only
// group by group, never alone.
bool built_elsewhere(const std::string &name) {
    return std::any_of(names_built_elsewhere.begin(), names_built_elsewhere.end(),
                       [&](const std::set<std::string> &group) { return group.count(name) != 0; });
}

// Stderr is merged into stdout so tool errors appear in failure messages; if popen fails the
// result is empty, and each caller's check then fails rather than passing on no output.
std::string run(const std::string &command) {
    std::unique_ptr<FILE, int (*)(FILE *)> pipe(popen((command + " 2>&1").c_str(), "r"), pclose);
    if (!pipe)
        return {};
    std::string out;
    std::array<char, 4096> chunk;
    // fread returns 0 at end of output or on error, which ends the loop.
    while (std::size_t n = std::fread(chunk.data(), 1, chunk.size(), pipe.get()))
        out.append(chunk.data(), n);
    return out;
}

// The library is opened in the member initializer, so each test gets its own handle; on failure
// handle stays null for the test to report dlerror, and the destructor skips dlclose.
struct library_handle {
    void *handle = dlopen(VETAK_SIM_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ~library_handle() {
        if (handle)
            dlclose(handle);
    }
};

TEST(Exports, EveryInterfaceNameIsFound) {
    library_handle lib;
    ASSERT_NE(lib.handle, nullptr) << dlerror();
    for (const std::string &name : interface_names) {
        if (!built_elsewhere(name)) {
            EXPECT_NE(dlsym(lib.handle, name.c_str()), nullptr) << name;
        }
    }
    // Example: finding 2 of the 4 window-engine names fails, and the message names the group's
    // first name in set order.
    for (const std::set<std::string> &group : names_built_elsewhere) {
        std::size_t found = 0;
        for (const std::string &name : group)
            found += dlsym(lib.handle, name.c_str()) != nullptr;
        EXPECT_TRUE(found == 0 || found == group.size()) << "part of a group missing: " << *group.begin();
    }
    // A name outside the interface stays hidden.
    EXPECT_EQ(dlsym(lib.handle, "_ZN5vetak3sim4jaroESt17basic_string_viewIDsSt11char_traitsIDsEES4_"),
              nullptr);
}

TEST(Exports, NoOtherDynamicSymbol) {
    const std::string out = run("nm -D --defined-only '" VETAK_SIM_LIBRARY "'");
    std::istringstream lines(out);
    std::string line;
    int defined = 0;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string address, type, name;
        ASSERT_TRUE(fields >> address >> type >> name) << "unexpected nm output: " << out;
        if (type == "A") // the version node
            continue;
        // Cuts a version suffix at the first '@'; without one, find gives npos and substr keeps
        // the whole name.
        name = name.substr(0, name.find('@'));
        EXPECT_EQ(interface_names.count(name), 1u) << "exported by mistake: " << name;
        ++defined;
    }
    std::size_t elsewhere = 0;
    for (const std::set<std::string> &group : names_built_elsewhere)
        elsewhere += group.size();
    // Only a lower bound, since the groups may be absent: 25 interface names minus the 6 in groups
    // requires at least 19 defined symbols.
    EXPECT_GE(defined, int(interface_names.size() - elsewhere));
}

TEST(Exports, LibraryNeverCallsItsOwnExportsThroughTheSymbolTable) {
    // A relocation against an interface name would let a host symbol of that name
    // (its own init or jaro) stand in for the library's function.
    const std::string out = run("readelf --wide --relocs '" VETAK_SIM_LIBRARY "'");
    // Without this, an empty or failed readelf run would leave the loop below with nothing to
    // check and the test would pass.
    ASSERT_NE(out.find("Relocation section"), std::string::npos) << out;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream tokens(line);
        std::string token;
        // Every whitespace-separated token is checked, not just the symbol column, so an interface
        // name anywhere on a relocation line is reported.
        while (tokens >> token) {
            const std::string name = token.substr(0, token.find('@'));
            EXPECT_EQ(interface_names.count(name), 0u) << line;
        }
    }
}

TEST(Exports, LoadedLibraryAnswersLikeTheLinkedOne) {
    library_handle lib;
    ASSERT_NE(lib.handle, nullptr) << dlerror();
    using measure = float (*)(const char16_t *, const char16_t *);
    auto jw = reinterpret_cast<measure>(dlsym(lib.handle, "jarowinkler"));
    auto me = reinterpret_cast<measure>(dlsym(lib.handle, "monge_elkan"));
    auto init_fn = reinterpret_cast<decltype(&::init)>(dlsym(lib.handle, "init"));
    auto deinit_fn = reinterpret_cast<decltype(&::deinit)>(dlsym(lib.handle, "deinit"));
    ASSERT_TRUE(jw && me && init_fn && deinit_fn);
    EXPECT_NEAR(jw(u"martha", u"marhta"), 0.9611, 1e-4);
    EXPECT_NEAR(me(u"hans peter", u"peter"), 0.8536, 1e-4);
    // Calling deinit twice checks that a second deinit on an already ended session is accepted.
    EXPECT_EQ(init_fn(nullptr, 0, nullptr, 1), SIM_OK);
    deinit_fn();
    deinit_fn();
}

TEST(Exports, HeaderIsPlainC) {
    // The header must serve C hosts too: compile it as C11, static checks included.
    const std::string include = std::string(VETAK_TEST_SOURCE_DIR) + "/../../similarity/include";
    const std::string source = std::string(VETAK_TEST_BINARY_DIR) + "/header_check.c";
    // The temporary ofstream is flushed and closed at the end of this statement, before cc reads
    // the file.
    std::ofstream(source)
        << "#include \"vetak32sim.h\"\n"
           "int check(void) { TSimResult r; r.dwSize = SIM_RESULT_SIZE; return (int)r.dwSize; }\n";
    // run returns only text, so echoing $? puts cc's exit status into the output; with -Werror any
    // warning makes that status nonzero.
    const std::string out = run("cc -std=c11 -Wall -Wextra -pedantic -Werror -fsyntax-only -I'" + include +
                                "' '" + source + "'; echo status=$?");
    EXPECT_NE(out.find("status=0"), std::string::npos) << out;
}

} // namespace
