# Fails unless BINARY loads on any Linux host with a C library: it needs only the libraries
# on the short list below (the C library's parts, the system's unwinder libgcc_s, and X11,
# cairo and fontconfig for the editor), asks for no C++ runtime symbol versions (libstdc++
# is linked in), binds its own symbols to itself, and needs no static TLS.
#   -DBINARY=<shared object>
execute_process(COMMAND readelf -d -W ${BINARY} OUTPUT_VARIABLE dynamic RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "readelf failed on ${BINARY}")
endif()
set(allowed "^(libc|libm|libdl|libpthread|librt)\\.so\\.[0-9]+$|^ld-linux-x86-64\\.so\\.2$|^libgcc_s\\.so\\.1$|^libX11\\.so\\.6$|^libcairo\\.so\\.2$|^libfontconfig\\.so\\.1$")
string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[[^]\n]+\\]" needed "${dynamic}")
set(refused "")
foreach(entry ${needed})
  string(REGEX REPLACE ".*\\[([^]]+)\\]" "\\1" name "${entry}")
  if(NOT name MATCHES "${allowed}")
    list(APPEND refused ${name})
  endif()
endforeach()
if(refused)
  message(FATAL_ERROR "${BINARY} needs libraries outside the allowed list: ${refused}")
endif()
# -Bsymbolic: a library loaded earlier that exports the same names cannot take our calls.
if(NOT dynamic MATCHES "\\(SYMBOLIC\\)|\\(FLAGS\\)[^\n]*SYMBOLIC")
  message(FATAL_ERROR "${BINARY} does not bind its own symbols locally (no SYMBOLIC flag)")
endif()
# Static TLS comes from the small room the loader keeps for every module a process opens
# after its start; a module that needs it stops loading once that room is used up (after 16
# copies of one that took 104 bytes).
if(dynamic MATCHES "\\(FLAGS\\)[^\n]*STATIC_TLS")
  message(FATAL_ERROR "${BINARY} needs static TLS (STATIC_TLS flag): a host can load only a few such modules")
endif()
execute_process(COMMAND objdump -T ${BINARY} OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "objdump failed on ${BINARY}")
endif()
string(REGEX MATCHALL "(GLIBCXX|CXXABI)_[0-9.]+" versions "${symbols}")
if(versions)
  list(REMOVE_DUPLICATES versions)
  message(FATAL_ERROR "${BINARY} asks the host for C++ runtime versions: ${versions}")
endif()
