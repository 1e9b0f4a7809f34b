# The tarn switch family: the behaviour every model compiles (src/), the row
# types and the hardware all models have alike (board/tarn/), the public
# headers and export fragments they share (include/tarn/, abi/), and the
# function that makes one model's driver library from its folder.
#
# vexa_tarn_model(<letter>
#     PLATFORM <platform name>   as vexa_sysi_platform_get reports it, e.g.
#                                x86-64-tarn-m71-q5-r0: the module is then
#                                x86_64_tarn_m71_q5 and the library
#                                libvexa-x86-64-tarn-m71-q5.so
#     SOURCES <file> ...)        the model's own sources: its module, its own
#                                enumerations and port code, its exported tables
#
# Called by the model's folder, platform/model-<letter>, whose board/board/
# headers (the same names and members in every model) the family's sources
# are compiled against, and whose include/ and abi/ hold its own public
# headers and exported names. Makes the object library model_<letter> and
# the driver library vexa_model_<letter>, and registers the model
# (vexa_platform_model, cmake/VexaPlatformLibrary.cmake) for the host and
# the tests.
set(TARN_FAMILY_DIR ${CMAKE_CURRENT_LIST_DIR})
set(TARN_FAMILY_SOURCES
  ${TARN_FAMILY_DIR}/src/cpld.cpp
  ${TARN_FAMILY_DIR}/src/cpld_dump.cpp
  ${TARN_FAMILY_DIR}/src/cpld_regs.cpp
  ${TARN_FAMILY_DIR}/src/cpld_fields.cpp
  ${TARN_FAMILY_DIR}/src/object_ids.cpp
  ${TARN_FAMILY_DIR}/src/sysi.cpp
  ${TARN_FAMILY_DIR}/src/sys_eeprom.cpp
  ${TARN_FAMILY_DIR}/src/platform_info.cpp
  ${TARN_FAMILY_DIR}/src/fru.cpp
  ${TARN_FAMILY_DIR}/src/fru_show.cpp
  ${TARN_FAMILY_DIR}/src/psu.cpp
  ${TARN_FAMILY_DIR}/src/fan.cpp
  ${TARN_FAMILY_DIR}/src/psu_fan.cpp
  ${TARN_FAMILY_DIR}/src/thermal.cpp
  ${TARN_FAMILY_DIR}/src/led.cpp
  ${TARN_FAMILY_DIR}/src/manage_rules.cpp
  ${TARN_FAMILY_DIR}/src/manage.cpp
  ${TARN_FAMILY_DIR}/src/port.cpp
  ${TARN_FAMILY_DIR}/board/tarn/fans.cpp
)

function(vexa_tarn_model letter)
  cmake_parse_arguments(M "" "PLATFORM" "SOURCES" ${ARGN})
  if(NOT M_PLATFORM MATCHES "^[a-z0-9-]+-r[0-9]+$")
    message(FATAL_ERROR "vexa_tarn_model(${letter}): PLATFORM '${M_PLATFORM}' is no platform name")
  endif()
  string(REGEX REPLACE "-r[0-9]+$" "" base ${M_PLATFORM})
  string(REPLACE "-" "_" module ${base})
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})

  add_library(model_${letter} OBJECT ${TARN_FAMILY_SOURCES} ${M_SOURCES})
  target_include_directories(model_${letter}
    PUBLIC ${dir}/include ${TARN_FAMILY_DIR}/include
    PRIVATE ${dir}/board ${TARN_FAMILY_DIR}/board ${TARN_FAMILY_DIR}/src
            $<TARGET_PROPERTY:vexalib_internal,INTERFACE_INCLUDE_DIRECTORIES>)
  target_link_libraries(model_${letter} PUBLIC vexalib_headers)

  file(RELATIVE_PATH family ${PROJECT_SOURCE_DIR} ${TARN_FAMILY_DIR})
  file(RELATIVE_PATH own ${PROJECT_SOURCE_DIR} ${dir})
  vexa_platform_library(vexa_model_${letter}
    OUTPUT_NAME vexa-${base}
    MODULES ${module} vexalib
    OBJECTS model_${letter} vexalib zub hux
    ABI_DIRS infra infra/zub platform/lib ${family} ${own})

  # What a program needs to compile against the board's tables: the board
  # headers, the public headers they include and the family's row types.
  vexa_platform_model(${letter}
    PLATFORM ${M_PLATFORM}
    LIBRARY vexa_model_${letter}
    PUBLIC_HEADERS ${dir}/include ${TARN_FAMILY_DIR}/include
    BOARD_HEADERS ${dir}/board ${TARN_FAMILY_DIR}/board ${dir}/include ${TARN_FAMILY_DIR}/include
                  ${PROJECT_SOURCE_DIR}/platform/lib/include ${PROJECT_SOURCE_DIR}/infra/include)
endfunction()
