# Installation (GNUInstallDirs): the driver libraries, the programs, the
# forwarding-agent plug-ins, the public headers with a pkg-config file, the
# man page and the JSON Schema of vexa-platform's documents. The virtual
# chassis is a test tool and is not installed. The Debian packages are made
# from this installation by debian/rules (debian/README.packaging.md).
#
# What is installed is named in the lists below; a component that moves
# changes its entry here and nothing else.
include(GNUInstallDirs)

# Every public header directory, installed under one include root: hux/,
# zub/, vexa/, tarn/, the two models' own and the plug-ins' agent_driver/.
set(VEXA_PUBLIC_HEADER_DIRS
    infra/include
    infra/zub/include
    platform/lib/include
    platform/tarn/include
    platform/model-a/include
    platform/model-b/include
    agent-drivers/include)
set(VEXA_INSTALLED_PROGRAMS vexa-platform fwd-agent zep_mcp2221_access_Over2K
                            zep_mcp2221_access_256Bytes)
# The driver libraries and the plug-ins register themselves
# (vexa_platform_library(), agent-drivers/CMakeLists.txt).
get_property(VEXA_DRIVER_LIBRARIES GLOBAL PROPERTY VEXA_PLATFORM_LIBRARIES)
get_property(VEXA_AGENT_PLUGINS GLOBAL PROPERTY VEXA_PLUGINS)

# The driver libraries are shared libraries with a SONAME
# (libvexa-x86-64-tarn-m71-q5.so.1), so that a program linked against one
# records it and its package can depend on the right version. The core
# dlopen()s the name without a version, which the runtime package carries
# as a link. The number changes with every incompatible change of what the
# libraries export (tests/abi holds those lists).
set(VEXA_DRIVER_SOVERSION 1)
set_target_properties(${VEXA_DRIVER_LIBRARIES} PROPERTIES SOVERSION ${VEXA_DRIVER_SOVERSION})

set(VEXA_INSTALL_PLUGINDIR ${CMAKE_INSTALL_LIBDIR}/vexa-platform/plugins)
set(VEXA_INSTALL_HEADERDIR ${CMAKE_INSTALL_INCLUDEDIR}/vexa-platform)

install(TARGETS ${VEXA_DRIVER_LIBRARIES} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(TARGETS ${VEXA_INSTALLED_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS ${VEXA_AGENT_PLUGINS} LIBRARY DESTINATION ${VEXA_INSTALL_PLUGINDIR})
foreach(dir IN LISTS VEXA_PUBLIC_HEADER_DIRS)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/${dir}/ DESTINATION ${VEXA_INSTALL_HEADERDIR}
          FILES_MATCHING PATTERN "*.h")
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/doc/vexa-platform.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/host/schema/vexa-platform.schema.json
        DESTINATION ${CMAKE_INSTALL_DATADIR}/vexa-platform)

# The pkg-config file finds the prefix from where it lies, so that it
# serves wherever the files are unpacked.
file(RELATIVE_PATH VEXA_PC_PREFIX ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" VEXA_PC_PREFIX "${VEXA_PC_PREFIX}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/vexa-platform.pc.in
               ${PROJECT_BINARY_DIR}/vexa-platform.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/vexa-platform.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
