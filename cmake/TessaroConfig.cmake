# find_package(Tessaro) for host programs: imports Tessaro::tessaro and Tessaro::ombrino.
include(CMakeFindDependencyMacro)
find_dependency(Qt6 COMPONENTS Core Network SerialPort)
find_dependency(CURL)
include("${CMAKE_CURRENT_LIST_DIR}/TessaroTargets.cmake")
