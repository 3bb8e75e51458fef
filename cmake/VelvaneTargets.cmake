include_guard(GLOBAL)

# The newest C library symbol version a deliverable may ask for: what the toolchain's thread
# functions need, so the deliverables load on distributions with older C libraries.
set(VELVANE_GLIBC_CEILING 2.34)

# velvane_test(<name> SOURCES <files...> LIBS <libs...> [LABELS <labels...>])
# One GoogleTest executable; every test case becomes its own ctest entry.
# Label "threads" marks tests that the ThreadSanitizer build runs.
function(velvane_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  find_package(GTest REQUIRED)
  include(GoogleTest)
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS})
  velvane_link_gtest(${name} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${T_LABELS}")
endfunction()

# velvane_link_gtest(<target> <GoogleTest libraries...>)
# Links GoogleTest after every library of the program: through an interface target, whose
# links the link line names after the program's own libraries and theirs. Named before one of
# our archives, GoogleTest's need for a template copy could be met by any object of that
# archive that holds one, and that object's other references (such as the deliverable's
# identity) may be ones the program cannot meet.
function(velvane_link_gtest target)
  find_package(GTest REQUIRED)
  add_library(${target}_gtest INTERFACE)
  target_link_libraries(${target}_gtest INTERFACE ${ARGN})
  target_link_libraries(${target} PRIVATE ${target}_gtest)
endfunction()

# velvane_bench(<name> SOURCES <files...> LIBS <libs...>)
function(velvane_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# velvane_identity(<target> <bundle suffix>)
# Compiles the deliverable's identity (its bundle-identifier suffix) into <target>.
function(velvane_identity target suffix)
  target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/framework/src/identity.cpp)
  target_compile_definitions(${target} PRIVATE LX_BUNDLE_SUFFIX="${suffix}")
endfunction()

# velvane_deliverable(<target> OUTPUT <path relative to the build dir> SUFFIX <bundle suffix>
#                     EXPORTS <symbols...> SOURCES <files...> LIBS <libs...> [LAZY_EDITOR_LIBRARIES])
# A host plug-in: a shared library exporting only the named entry points. With
# LAZY_EDITOR_LIBRARIES it loads Xlib, cairo and fontconfig at their first use, so it loads
# where they are missing (a render node).
function(velvane_deliverable target)
  cmake_parse_arguments(D "LAZY_EDITOR_LIBRARIES" "OUTPUT;SUFFIX" "EXPORTS;SOURCES;LIBS" ${ARGN})
  add_library(${target} MODULE ${D_SOURCES})
  velvane_identity(${target} ${D_SUFFIX})
  target_link_libraries(${target} PRIVATE ${D_LIBS})
  set(map "${CMAKE_CURRENT_BINARY_DIR}/${target}.map")
  set(globals "")
  foreach(sym ${D_EXPORTS})
    string(APPEND globals "    ${sym};\n")
  endforeach()
  # Written only when it changes, so a configure does not relink the deliverable.
  file(CONFIGURE OUTPUT "${map}" CONTENT "{\n  global:\n${globals}  local: *;\n};\n" @ONLY)
  get_filename_component(out_dir "${CMAKE_BINARY_DIR}/${D_OUTPUT}" DIRECTORY)
  get_filename_component(out_name "${D_OUTPUT}" NAME)
  set_target_properties(${target} PROPERTIES
    PREFIX "" SUFFIX "" OUTPUT_NAME "${out_name}"
    LIBRARY_OUTPUT_DIRECTORY "${out_dir}"
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
    LINK_DEPENDS "${map}")
  # The version script alone decides what is exported: --exclude-libs would also hide the
  # factory that the deliverable exports from the engine's archive.
  target_link_options(${target} PRIVATE "-Wl,--version-script=${map}")
  # Our own calls stay inside the deliverable: a host that loaded another library exporting
  # the same names first (RTLD_GLOBAL) would otherwise have them run instead.
  target_link_options(${target} PRIVATE -Wl,-Bsymbolic)
  if(NOT VELVANE_SANITIZE)
    # The C++ runtime goes inside, so the deliverable loads beside hosts that ship an older
    # libstdc++. The unwinder stays the system's libgcc_s: an exception that crosses into
    # or out of the host must be unwound by the one unwinder of the process (a static copy
    # aborts it). The sanitizer builds keep the shared runtime: their allocator must see
    # every new and delete, and they are only ever loaded by the tests.
    target_link_options(${target} PRIVATE -static-libstdc++ -Wl,--no-undefined)
    # The runtime's random source calls a C library function of glibc 2.36; ours stands in.
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/platform/compat/random_source.cpp)
    target_link_options(${target} PRIVATE -Wl,--wrap=arc4random)
    set(editor_libraries ON)
    if(D_LAZY_EDITOR_LIBRARIES)
      # The functions are defined in the deliverable, so the libraries themselves are not needed.
      target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/platform/compat/editor_libraries.cpp)
      target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/platform)
      target_link_options(${target} PRIVATE -Wl,--as-needed)
      set(editor_libraries OFF)
    endif()
    add_test(NAME ${target}_linkage
             COMMAND ${CMAKE_COMMAND} -DBINARY=$<TARGET_FILE:${target}> -DGLIBC_CEILING=${VELVANE_GLIBC_CEILING}
                     -DEDITOR_LIBRARIES=${editor_libraries} -P ${PROJECT_SOURCE_DIR}/cmake/CheckLinkage.cmake)
  endif()
endfunction()

# velvane_static_archive(<target> <library name>)
# An imported target for the static archive lib<name>.a, for the deliverables, which must
# not need the build machine's shared copy.
function(velvane_static_archive target name)
  if(TARGET ${target})
    return()
  endif()
  find_library(VELVANE_ARCHIVE_${name} NAMES lib${name}.a REQUIRED)
  add_library(${target} STATIC IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES IMPORTED_LOCATION "${VELVANE_ARCHIVE_${name}}")
endfunction()
