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
  add_compile_options(-fsanitize=${VELVANE_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${VELVANE_SANITIZE})
endif()

if(NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE RelWithDebInfo)
endif()
