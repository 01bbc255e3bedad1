# Warnings for the project's own targets only (not for third-party headers).
function(vetak_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic
    -Wnon-virtual-dtor -Wcast-align -Woverloaded-virtual -Wimplicit-fallthrough)
  # clang (the fuzz build) knows only the plain -Wshadow.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wshadow=local)
  endif()
  if(VETAK_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
