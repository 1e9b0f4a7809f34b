# Installation (GNUInstallDirs) and the Debian package (CPack DEB): the two
# driver libraries, the programs, the forwarding-agent plug-ins, the public
# headers with a pkg-config file, the man page and the JSON Schema of
# vexa-platform's documents. The virtual chassis is a test tool and is not
# installed.
include(GNUInstallDirs)

set(VEXA_INSTALL_PLUGINDIR ${CMAKE_INSTALL_LIBDIR}/vexa-platform/plugins)
set(VEXA_INSTALL_HEADERDIR ${CMAKE_INSTALL_INCLUDEDIR}/vexa-platform)

install(TARGETS vexa_model_a vexa_model_b LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(TARGETS vexa-platform fwd-agent zep_mcp2221_access_Over2K zep_mcp2221_access_256Bytes
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS debug veth LIBRARY DESTINATION ${VEXA_INSTALL_PLUGINDIR})
# Every public header, under one include root: hux/, zub/, vexa/, tarn/,
# the two models' own and the plug-ins' agent_driver/.
foreach(dir infra/include infra/zub/include platform/lib/include platform/tarn/include
            platform/model-a/include platform/model-b/include agent-drivers/include)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/${dir}/ DESTINATION ${VEXA_INSTALL_HEADERDIR}
          FILES_MATCHING PATTERN "*.h")
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/doc/vexa-platform.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/host/schema/vexa-platform.schema.json
        DESTINATION ${CMAKE_INSTALL_DATADIR}/vexa-platform)

# The pkg-config file finds the prefix from where it lies, so that it
# serves wherever the package is unpacked.
file(RELATIVE_PATH VEXA_PC_PREFIX ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" VEXA_PC_PREFIX "${VEXA_PC_PREFIX}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/vexa-platform.pc.in
               ${PROJECT_BINARY_DIR}/vexa-platform.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/vexa-platform.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vexa-platform)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "vexa")
set(CPACK_PACKAGE_CONTACT "vexa platform team <platform@vexa.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "switch platform driver libraries, vexa-platform and forwarding-agent plug-ins")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Platform driver libraries of the tarn m71-q5 and m73-q6 switches (plain C ABI),\n\
vexa-platform to show and manage a switch through them, the debug and veth\n\
plug-ins of the forwarding agent with a stand-in agent, the factory EEPROM\n\
test programs, the public headers and a pkg-config file.")
set(CPACK_DEBIAN_PACKAGE_SECTION admin)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= 2.34), libstdc++6, libgcc-s1, libi2c0")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES OFF)
include(CPack)
