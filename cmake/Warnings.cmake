# Warnings for the project's own targets only (not for third-party headers).
function(vetak_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow=local
    -Wnon-virtual-dtor -Wcast-align -Woverloaded-virtual -Wimplicit-fallthrough)
  if(VETAK_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
