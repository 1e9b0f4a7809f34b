# The behaviour that every model's driver library compiles against its own
# board/ headers (board/cpld.hpp, fan.hpp, fru.hpp, led.hpp, manage.hpp,
# module.hpp, ports.hpp, psu.hpp, system.hpp), and the hardware every tarn
# switch has alike (platform/common/board/tarn). A model's CMakeLists
# includes this file, lists ${VEXA_PLATFORM_SHARED_SOURCES} with its own
# sources and puts its own board/ directory, with
# ${VEXA_PLATFORM_SHARED_INCLUDES}, on the include path.
set(VEXA_PLATFORM_SHARED_DIR ${CMAKE_CURRENT_LIST_DIR}/src)
set(VEXA_PLATFORM_TARN_BOARD_DIR ${CMAKE_CURRENT_LIST_DIR}/../common/board)
set(VEXA_PLATFORM_SHARED_INCLUDES ${VEXA_PLATFORM_SHARED_DIR} ${VEXA_PLATFORM_TARN_BOARD_DIR})
set(VEXA_PLATFORM_SHARED_SOURCES
  ${VEXA_PLATFORM_SHARED_DIR}/cpld.cpp
  ${VEXA_PLATFORM_SHARED_DIR}/cpld_dump.cpp
  ${VEXA_PLATFORM_SHARED_DIR}/sys_eeprom.cpp
  ${VEXA_PLATFORM_SHARED_DIR}/platform_info.cpp
  ${VEXA_PLATFORM_SHARED_DIR}/fru.cpp
  ${VEXA_PLATFORM_SHARED_DIR}/fru_show.cpp
  ${VEXA_PLATFORM_SHARED_DIR}/psu.cpp
  ${VEXA_PLATFORM_SHARED_DIR}/fan.cpp
  ${VEXA_PLATFORM_SHARED_DIR}/psu_fan.cpp
  ${VEXA_PLATFORM_SHARED_DIR}/led.cpp
  ${VEXA_PLATFORM_SHARED_DIR}/manage_rules.cpp
  ${VEXA_PLATFORM_SHARED_DIR}/manage.cpp
  ${VEXA_PLATFORM_SHARED_DIR}/port.cpp
  ${VEXA_PLATFORM_TARN_BOARD_DIR}/tarn/fans.cpp
)
