include_guard(GLOBAL)
# What `cmake --install` and `cpack -G DEB` put on a machine:
#   ${VELVANE_OFX_PLUGIN_DIR}/Velvane.ofx.bundle   the OpenFX bundle, with its icon
#   bin/velvane_render                            the command-line render tool
#   share/velvane/                                Velvane.aex, Velvane.8bf and the README
# The installed binaries are stripped.
include(GNUInstallDirs)

set(velvane_ofx_identifier "${VELVANE_MAKER_PREFIX}.velvaneofx")
set(velvane_bundle_icon "${PROJECT_SOURCE_DIR}/ofx_plugins/bundle/icon.png")
set(velvane_share_dir "${CMAKE_INSTALL_DATADIR}/velvane")

# velvane_install_stripped(<target> DESTINATION <folder> [RENAME <name>])
# A relative folder lies below the install prefix; DESTDIR is honoured either way.
function(velvane_install_stripped target)
  cmake_parse_arguments(I "" "DESTINATION;RENAME" "" ${ARGN})
  set(name "$<TARGET_FILE_NAME:${target}>")
  if(I_RENAME)
    set(name "${I_RENAME}")
  endif()
  install(PROGRAMS "$<TARGET_FILE:${target}>" DESTINATION "${I_DESTINATION}" RENAME "${name}")
  install(CODE "
    set(velvane_dir \"${I_DESTINATION}\")
    if(NOT IS_ABSOLUTE \"\${velvane_dir}\")
      set(velvane_dir \"\${CMAKE_INSTALL_PREFIX}/\${velvane_dir}\")
    endif()
    execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded \"\$ENV{DESTDIR}\${velvane_dir}/${name}\"
                    RESULT_VARIABLE velvane_rc)
    if(NOT velvane_rc EQUAL 0)
      message(FATAL_ERROR \"cannot strip \$ENV{DESTDIR}\${velvane_dir}/${name}\")
    endif()")
endfunction()

if(TARGET velvane_ofx)
  # The bundle in the build folder carries the icon too, so both load alike.
  configure_file("${velvane_bundle_icon}" "${VELVANE_OFX_BUNDLE}/Contents/Resources/${velvane_ofx_identifier}.png" COPYONLY)
  set(bundle "${VELVANE_OFX_PLUGIN_DIR}/Velvane.ofx.bundle")
  velvane_install_stripped(velvane_ofx DESTINATION "${bundle}/Contents/Linux-x86-64")
  install(FILES "${velvane_bundle_icon}" DESTINATION "${bundle}/Contents/Resources"
          RENAME "${velvane_ofx_identifier}.png")
endif()
foreach(target velvane_aex velvane_ps)
  if(TARGET ${target})
    velvane_install_stripped(${target} DESTINATION "${velvane_share_dir}")
  endif()
endforeach()
if(TARGET velvane_render)
  velvane_install_stripped(velvane_render DESTINATION "${CMAKE_INSTALL_BINDIR}")
endif()
install(FILES "${PROJECT_SOURCE_DIR}/README.md" DESTINATION "${velvane_share_dir}")

# `cpack -G DEB` in the build folder: a Debian package of the same files, its dependencies
# read from the shared libraries that the installed binaries need (dpkg-shlibdeps).
set(VELVANE_PACKAGE_CONTACT "Lumentra, https://${VELVANE_MAKER_SITE}" CACHE STRING "Maintainer named in the Debian package")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velvane)
set(CPACK_PACKAGE_VENDOR "Lumentra")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}")
set(CPACK_PACKAGE_CONTACT "${VELVANE_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Colour-grading effect: OpenFX plug-in and command-line render tool")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
