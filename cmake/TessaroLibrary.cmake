# libtessaro: the shared library made of every registered subsystem, with its
# own copy of the support and platform static libraries.
get_property(_subsystems GLOBAL PROPERTY TESSARO_SUBSYSTEMS)
set(_objects "")
foreach(_s IN LISTS _subsystems)
  list(APPEND _objects $<TARGET_OBJECTS:${_s}>)
endforeach()
add_library(tessaro SHARED ${_objects})
add_library(Tessaro::tessaro ALIAS tessaro)
set_target_properties(tessaro PROPERTIES VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR})
target_include_directories(tessaro PUBLIC
  $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/src>
  $<INSTALL_INTERFACE:include/tessaro>)
target_link_libraries(tessaro
  PUBLIC Qt6::Core Qt6::Network Qt6::SerialPort Tessaro::ombrino
  PRIVATE $<BUILD_INTERFACE:tessaro_support> $<BUILD_INTERFACE:tessaro_platform> CURL::libcurl)
if(TESSARO_WIDGETS)
  target_link_libraries(tessaro PUBLIC Qt6::Widgets)
endif()
