if(VETAK_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
elseif(VETAK_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
  # Every report fails its test at once (the tool's exit code); the reports
  # inside system libraries it cannot follow are suppressed.
  set(VETAK_TEST_SANITIZER_OPTIONS
    "TSAN_OPTIONS=halt_on_error=1 second_deadlock_stack=1 suppressions=${CMAKE_SOURCE_DIR}/tests/tsan-suppressions.txt")
elseif(NOT VETAK_SANITIZE STREQUAL "")
  message(FATAL_ERROR "VETAK_SANITIZE must be empty, 'address' or 'thread'")
endif()
