# Warnings and numeric flags for every target of the project.
# -ffp-contract=off and no fast-math keep the colour engine's results bit-stable across builds.
add_compile_options(-Wall -Wextra -Wpedantic -ffp-contract=off -fno-fast-math)
# g++ 12 reports -Wrestrict falsely inside std::string at -O3 (GCC bug 105329).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  add_compile_options(-Wno-restrict)
endif()
if(VELVANE_WERROR)
  add_compile_options(-Werror)
endif()

if(VELVANE_SANITIZE)
  set(velvane_sanitizers ${VELVANE_SANITIZE})
  # "undefined" leaves out float-to-integer conversions that overflow; they are as undefined
  # as the rest, and a pixel or a density read from outside can carry any float.
  if(VELVANE_SANITIZE MATCHES "undefined")
    string(APPEND velvane_sanitizers ",float-cast-overflow")
  endif()
  add_compile_options(-fsanitize=${velvane_sanitizers} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${velvane_sanitizers})
endif()

if(VELVANE_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "VELVANE_FUZZ needs clang (libFuzzer): configure with CXX=clang++ CC=clang")
  endif()
  # Coverage for the fuzzer in every object; the fuzz targets link the fuzzer's own main.
  add_compile_options(-fsanitize=fuzzer-no-link)
  add_link_options(-fsanitize=fuzzer-no-link)
endif()

if(NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE RelWithDebInfo)
endif()
