include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

install(TARGETS tessaro ombrino EXPORT TessaroTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS tessaro_cli tessaro-devsim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY share/Params DESTINATION ${CMAKE_INSTALL_DATADIR}/tessaro PATTERN ".gitattributes" EXCLUDE)
install(EXPORT TessaroTargets NAMESPACE Tessaro:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Tessaro)
install(DIRECTORY src/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/tessaro
  FILES_MATCHING PATTERN "*.h"
  PATTERN "cli" EXCLUDE PATTERN "app" EXCLUDE)
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/TessaroConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES cmake/TessaroConfig.cmake ${CMAKE_CURRENT_BINARY_DIR}/TessaroConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Tessaro)
