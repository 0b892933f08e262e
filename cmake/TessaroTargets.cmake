# Helpers shared by every folder's CMakeLists.

# Warnings are errors in our own code (never applied to system headers).
add_library(tessaro_warnings INTERFACE)
target_compile_options(tessaro_warnings INTERFACE -Wall -Wextra -Werror
  # GCC 12 at -O2/-O3 reports impossible overlaps inside std::string's own
  # copies (-Wrestrict false positives on plain string assignments).
  $<$<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>>:-Wno-restrict>)

# Every subsystem of the libtessaro shared library registers itself here, so
# the library is assembled from whatever folders the build has.
set_property(GLOBAL PROPERTY TESSARO_SUBSYSTEMS "")

# tessaro_subsystem(NAME name SOURCES ... [LIBS ...])
# An object library tessaro_<name> (alias Tessaro::<name>) whose objects go
# into libtessaro. Headers are included as "<name>/header.h" from src/.
function(tessaro_subsystem)
  cmake_parse_arguments(S "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_library(tessaro_${S_NAME} OBJECT ${S_SOURCES})
  add_library(Tessaro::${S_NAME} ALIAS tessaro_${S_NAME})
  target_include_directories(tessaro_${S_NAME} PUBLIC
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/src>
    $<INSTALL_INTERFACE:include/tessaro>)
  target_link_libraries(tessaro_${S_NAME} PUBLIC ${S_LIBS} PRIVATE tessaro_warnings)
  set_property(GLOBAL APPEND PROPERTY TESSARO_SUBSYSTEMS tessaro_${S_NAME})
endfunction()

# tessaro_static(NAME name SOURCES ... [LIBS ...])
# A static library (position-independent) linked into the shared libraries
# and programs that need it.
function(tessaro_static)
  cmake_parse_arguments(S "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_library(tessaro_${S_NAME} STATIC ${S_SOURCES})
  add_library(Tessaro::${S_NAME} ALIAS tessaro_${S_NAME})
  target_include_directories(tessaro_${S_NAME} PUBLIC
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/src>
    $<INSTALL_INTERFACE:include/tessaro>)
  target_link_libraries(tessaro_${S_NAME} PUBLIC ${S_LIBS} PRIVATE tessaro_warnings)
endfunction()
