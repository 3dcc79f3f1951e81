# SPDX-License-Identifier: MIT
# GObject introspection: Velto-1.0 (the core and the FT2 binding),
# VeltoCairo-1.0, VeltoXft-1.0 and VeltoX-1.0, as .gir (share/gir-1.0)
# and .typelib (lib/girepository-1.0).  The scanner links a small program against the
# libraries and runs it to read the registered types, so a sanitizer
# build (ASan or TSan: its libraries need the sanitizer runtime first)
# leaves it out.
find_program(G_IR_SCANNER g-ir-scanner)
find_program(G_IR_COMPILER g-ir-compiler)
if(G_IR_SCANNER AND G_IR_COMPILER AND NOT VELTO_SANITIZE AND NOT VELTO_TSAN)
  set(VELTO_GIR_DEFAULT ON)
else()
  set(VELTO_GIR_DEFAULT OFF)
endif()
option(VELTO_INTROSPECTION "Make and install the GObject introspection data" ${VELTO_GIR_DEFAULT})
if(NOT VELTO_INTROSPECTION)
  return()
endif()
if(NOT G_IR_SCANNER OR NOT G_IR_COMPILER)
  message(FATAL_ERROR "VELTO_INTROSPECTION needs g-ir-scanner and g-ir-compiler (package gobject-introspection)")
endif()

set(VELTO_GIR_DIR ${CMAKE_BINARY_DIR}/gir)
# The PyGObject overrides (python/Velto.py, python/VeltoCairo.py): in the
# build tree under python/gi/overrides, for PYTHONPATH; installed by
# install-gir.cmake where the prefix's Python finds packages.
set(VELTO_PYTHON_DIR ${CMAKE_BINARY_DIR}/python)
set(VELTO_PYTHON_DIR ${VELTO_PYTHON_DIR} PARENT_SCOPE)
set(VELTO_PYTHON_OVERRIDES_DIR "" CACHE STRING
  "Where the PyGObject overrides are installed (relative to the prefix; empty: where its Python looks)")
# Trees configured before the choice moved to install time hold the old
# automatic value in their cache.
if(VELTO_PYTHON_OVERRIDES_DIR MATCHES "^lib/python3(\\.[0-9]+)?/dist-packages/gi/overrides$")
  set_property(CACHE VELTO_PYTHON_OVERRIDES_DIR PROPERTY VALUE "")
endif()
find_program(VELTO_GI_PYTHON3 NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
set(VELTO_PYTHON_VERSION 3)
if(VELTO_GI_PYTHON3)
  execute_process(COMMAND ${VELTO_GI_PYTHON3} -c "import sys; print('%d.%d' % sys.version_info[:2])"
    OUTPUT_VARIABLE VELTO_PYTHON_VERSION OUTPUT_STRIP_TRAILING_WHITESPACE)
endif()
foreach(module Velto VeltoCairo)
  configure_file(${CMAKE_CURRENT_SOURCE_DIR}/python/${module}.py
    ${VELTO_PYTHON_DIR}/gi/overrides/${module}.py COPYONLY)
endforeach()
set(VELTO_TYPELIB_DIR ${CMAKE_BINARY_DIR}/lib/girepository-1.0)
set(VELTO_GIR_DIR ${VELTO_GIR_DIR} PARENT_SCOPE)
set(VELTO_TYPELIB_DIR ${VELTO_TYPELIB_DIR} PARENT_SCOPE)
file(MAKE_DIRECTORY ${VELTO_GIR_DIR} ${VELTO_TYPELIB_DIR})
set(VELTO_INCLUDE ${CMAKE_CURRENT_SOURCE_DIR}/include)

# velto_gir(NAMESPACE ns LIBRARY target IDENTIFIER_PREFIX P SYMBOL_PREFIX p
#           HEADERS h... C_INCLUDES h... INCLUDES gir... PACKAGES pc...
#           PKG_EXPORTS pc... [EXTRA_GIRS file...])
# The scanner reads the declarations of every file in HEADERS; C_INCLUDES
# are the headers (under velto/) that a C user of ns includes, PKG_EXPORTS
# our pkg-config files that give them.  EXTRA_GIRS are our own .gir files
# that ns includes.
function(velto_gir)
  cmake_parse_arguments(G "" "NAMESPACE;LIBRARY;SYMBOL_PREFIX;IDENTIFIER_PREFIX"
                        "HEADERS;C_INCLUDES;INCLUDES;PACKAGES;PKG_EXPORTS;EXTRA_GIRS" ${ARGN})
  set(gir ${VELTO_GIR_DIR}/${G_NAMESPACE}-1.0.gir)
  set(typelib ${VELTO_TYPELIB_DIR}/${G_NAMESPACE}-1.0.typelib)
  set(args)
  foreach(i ${G_INCLUDES})
    list(APPEND args --include=${i})
  endforeach()
  foreach(p ${G_PACKAGES})
    list(APPEND args --pkg=${p})
  endforeach()
  foreach(p ${G_PKG_EXPORTS})
    list(APPEND args --pkg-export=${p})
  endforeach()
  set(c_includes)
  foreach(h ${G_C_INCLUDES})
    list(APPEND c_includes --c-include=velto/${h})
  endforeach()
  # Our own GIRs name our pkg-config files, which the scanner reads for
  # every GIR included: the build tree's lie in lib/pkgconfig.
  add_custom_command(
    OUTPUT ${gir}
    COMMAND ${CMAKE_COMMAND} -E env CC=${CMAKE_C_COMPILER}
            "PKG_CONFIG_PATH=${CMAKE_BINARY_DIR}/lib/pkgconfig:$ENV{PKG_CONFIG_PATH}"
            ${G_IR_SCANNER} --quiet --warn-all --no-libtool
            --namespace=${G_NAMESPACE} --nsversion=1.0
            --identifier-prefix=${G_IDENTIFIER_PREFIX} --symbol-prefix=${G_SYMBOL_PREFIX}
            ${args} ${c_includes} --library=${G_LIBRARY}
            --library-path=${CMAKE_BINARY_DIR}/lib
            --add-include-path=${VELTO_GIR_DIR}
            -I${VELTO_INCLUDE} -I${VELTO_GENERATED_INCLUDE}
            --sources-top-dirs=${VELTO_INCLUDE}/velto --sources-top-dirs=${VELTO_GENERATED_INCLUDE}/velto
            --output=${gir} ${G_HEADERS}
    DEPENDS ${G_HEADERS} ${G_LIBRARY} ${G_EXTRA_GIRS}
    COMMENT "Scanning ${G_NAMESPACE}-1.0.gir"
    VERBATIM)
  # The build tree's typelib names the library alone (the tests set
  # LD_LIBRARY_PATH); the installed one is compiled at install time for
  # the prefix installed to (install-gir.cmake).
  add_custom_command(
    OUTPUT ${typelib}
    COMMAND ${G_IR_COMPILER} --includedir=${VELTO_GIR_DIR} --output=${typelib} ${gir}
    DEPENDS ${gir} ${G_EXTRA_GIRS}
    COMMENT "Compiling ${G_NAMESPACE}-1.0.typelib"
    VERBATIM)
  add_custom_target(gir-${G_NAMESPACE} ALL DEPENDS ${gir} ${typelib})
  install(FILES ${gir} DESTINATION ${CMAKE_INSTALL_DATADIR}/gir-1.0)
  set_property(DIRECTORY APPEND PROPERTY VELTO_GIR_INSTALLS "${G_NAMESPACE}:${G_LIBRARY}")
endfunction()

velto_gir(NAMESPACE Velto LIBRARY velto IDENTIFIER_PREFIX Velto SYMBOL_PREFIX velto
  HEADERS ${VELTO_CORE_HEADERS} ${VELTO_INCLUDE}/velto/velto-ft2.h
  C_INCLUDES velto.h velto-ft2.h
  INCLUDES GObject-2.0 GLib-2.0 freetype2-2.0
  PACKAGES glib-2.0 gobject-2.0 freetype2
  PKG_EXPORTS velto velto-ft2)
velto_gir(NAMESPACE VeltoCairo LIBRARY velto-cairo IDENTIFIER_PREFIX VeltoCairo SYMBOL_PREFIX velto_cairo
  HEADERS ${VELTO_INCLUDE}/velto/velto-cairo.h
  C_INCLUDES velto-cairo.h
  INCLUDES Velto-1.0 cairo-1.0
  PACKAGES glib-2.0 gobject-2.0 cairo freetype2
  PKG_EXPORTS velto-cairo
  EXTRA_GIRS ${VELTO_GIR_DIR}/Velto-1.0.gir)
velto_gir(NAMESPACE VeltoXft LIBRARY velto-xft IDENTIFIER_PREFIX VeltoXft SYMBOL_PREFIX velto_xft
  HEADERS ${VELTO_INCLUDE}/velto/velto-xft.h
  C_INCLUDES velto-xft.h
  INCLUDES Velto-1.0 xlib-2.0 xft-2.0
  PACKAGES glib-2.0 gobject-2.0 xft x11 freetype2
  PKG_EXPORTS velto-xft
  EXTRA_GIRS ${VELTO_GIR_DIR}/Velto-1.0.gir)
velto_gir(NAMESPACE VeltoX LIBRARY velto-x IDENTIFIER_PREFIX VeltoX SYMBOL_PREFIX velto_x
  HEADERS ${VELTO_INCLUDE}/velto/velto-x.h
  C_INCLUDES velto-x.h
  INCLUDES Velto-1.0 xlib-2.0
  PACKAGES glib-2.0 gobject-2.0 x11 freetype2
  PKG_EXPORTS velto-x
  EXTRA_GIRS ${VELTO_GIR_DIR}/Velto-1.0.gir)

# The typelibs and the overrides are placed at install time, so that
# `cmake --install --prefix` puts them right for the prefix it is given
# without the tree being configured again.
get_property(VELTO_GIR_INSTALLS DIRECTORY PROPERTY VELTO_GIR_INSTALLS)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/install-gir.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/install-gir.cmake @ONLY)
install(SCRIPT ${CMAKE_CURRENT_BINARY_DIR}/install-gir.cmake)
