# Tests and benchmarks are found by file name, so adding one never touches a
# CMakeLists.txt:
#   test_*.cpp   one test executable each (GoogleTest), registered with ctest
#   bench_*.cpp  one benchmark executable each (Google Benchmark)
#   other *.cpp  a support library linked into all of them
# Programs may sit in the folder's subfolders (which mirror the source folders);
# support code sits at the folder's top.
#
# moc only where Qt is part of the build (not in the library-only build).
function(vetak_automoc target)
  if(TARGET Qt6::Core)
    set_target_properties(${target} PROPERTIES AUTOMOC ON)
  endif()
endfunction()

# Splits the folder's *.cpp into programs (<prefix>*.cpp, into <programs_var>)
# and the rest, which becomes the support library <support_name> linked to
# LIBS (its target name into <support_var>, empty when there is none).
function(vetak_folder_programs prefix support_name programs_var support_var)
  cmake_parse_arguments(ARG "" "" "LIBS;INCLUDES" ${ARGN})
  file(GLOB_RECURSE programs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${prefix}*.cpp)
  file(GLOB support CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(programs)
    list(REMOVE_ITEM support ${programs})
  endif()
  set(support_target "")
  if(support)
    set(support_target ${support_name})
    add_library(${support_target} STATIC ${support})
    target_link_libraries(${support_target} PUBLIC ${ARG_LIBS})
    target_include_directories(${support_target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${ARG_INCLUDES})
    vetak_automoc(${support_target})
    vetak_warnings(${support_target})
  endif()
  set(${programs_var} ${programs} PARENT_SCOPE)
  set(${support_var} ${support_target} PARENT_SCOPE)
endfunction()

# vetak_test_folder(<label> LIBS <libs...>)
function(vetak_test_folder label)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  vetak_folder_programs(test_ vetak_testsupport_${label} tests support_target
    LIBS ${ARG_LIBS} GTest::gtest)
  if(support_target)
    target_compile_definitions(${support_target} PRIVATE
      VETAK_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
      VETAK_TEST_BINARY_DIR="${CMAKE_CURRENT_BINARY_DIR}")
  endif()
  foreach(src ${tests})
    get_filename_component(name ${src} NAME_WE)
    set(exe ${label}_${name})
    add_executable(${exe} ${src})
    target_link_libraries(${exe} PRIVATE ${support_target} ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
    target_include_directories(${exe} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
    vetak_automoc(${exe})
    target_compile_definitions(${exe} PRIVATE
      VETAK_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
      VETAK_TEST_BINARY_DIR="${CMAKE_CURRENT_BINARY_DIR}")
    vetak_warnings(${exe})
    add_test(NAME ${exe} COMMAND ${exe})
    # A test file may carry extra labels on a line "// ctest-labels: a b".
    file(STRINGS ${src} label_line REGEX "^// ctest-labels:" LIMIT_COUNT 1)
    set(labels ${label})
    if(label_line)
      string(REGEX REPLACE "^// ctest-labels:[ ]*" "" extra "${label_line}")
      separate_arguments(extra)
      list(APPEND labels ${extra})
    endif()
    set(environment "QT_QPA_PLATFORM=offscreen")
    if(VETAK_TEST_SANITIZER_OPTIONS)
      list(APPEND environment "${VETAK_TEST_SANITIZER_OPTIONS}")
    endif()
    set_tests_properties(${exe} PROPERTIES LABELS "${labels}" TIMEOUT 1200 ENVIRONMENT "${environment}")
  endforeach()
endfunction()

# vetak_bench_folder(<label> LIBS <libs...>)
function(vetak_bench_folder label)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  vetak_folder_programs(bench_ vetak_benchsupport_${label} benches support_target
    LIBS ${ARG_LIBS} INCLUDES ${CMAKE_SOURCE_DIR}/bench/common)
  foreach(src ${benches})
    get_filename_component(name ${src} NAME_WE)
    set(exe ${label}_${name})
    add_executable(${exe} ${src})
    target_link_libraries(${exe} PRIVATE ${support_target} ${ARG_LIBS} benchmark::benchmark Threads::Threads)
    target_include_directories(${exe} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/bench/common)
    vetak_warnings(${exe})
  endforeach()
endfunction()

# vetak_fuzz_folder(<label> LIBS <libs...>): one libFuzzer program per fuzz_*.cpp
function(vetak_fuzz_folder label)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  vetak_folder_programs(fuzz_ vetak_fuzzsupport_${label} targets support_target LIBS ${ARG_LIBS})
  foreach(src ${targets})
    get_filename_component(name ${src} NAME_WE)
    set(exe ${label}_${name})
    add_executable(${exe} ${src})
    target_link_libraries(${exe} PRIVATE ${support_target} ${ARG_LIBS})
    target_include_directories(${exe} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_options(${exe} PRIVATE -fsanitize=fuzzer)
    vetak_warnings(${exe})
  endforeach()
endfunction()

# A folder's library from the sources of its job folders, linked PUBLIC to
# LIBS. Headers are listed too, so AUTOMOC scans every Q_OBJECT header; Designer
# forms and resource files go through AUTOUIC and AUTORCC. Others
# include a header by its job folder ("csv/cvs_text_stream.h"), so only the
# folder itself is on the include path.
#   vetak_folder_library(<name> LIBS <libs...> [EXCLUDE <files...>])
function(vetak_folder_library name)
  cmake_parse_arguments(ARG "" "" "LIBS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE ARG_SOURCES CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
    ${CMAKE_CURRENT_SOURCE_DIR}/*.ui ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  if(ARG_EXCLUDE)
    list(REMOVE_ITEM ARG_SOURCES ${ARG_EXCLUDE})
  endif()
  set(compiled ${ARG_SOURCES})
  list(FILTER compiled INCLUDE REGEX "\\.cpp$")
  if(compiled)
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_LIBS})
    set_target_properties(${name} PROPERTIES AUTOMOC ON AUTOUIC ON AUTORCC ON)
    vetak_warnings(${name})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_LIBS})
  endif()
endfunction()
