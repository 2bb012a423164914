# Read by cpack before it packages: refuses a build that is not made for a
# package, and a changelog whose latest entry is not this version.

if(CPACK_KONTRA_PACKAGE_PROBLEMS)
  list(JOIN CPACK_KONTRA_PACKAGE_PROBLEMS "; " problems)
  message(FATAL_ERROR "This build cannot be packaged: ${problems}.\n"
    "Package from a build of its own:\n"
    "  cmake -S . -B build/package -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr")
endif()

set(version "${CPACK_PACKAGE_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}")
file(STRINGS "${CPACK_KONTRA_CHANGELOG}" latest LIMIT_COUNT 1)
string(REGEX MATCH "^kontra \\(([^)]*)\\)" entry "${latest}")
if(NOT CMAKE_MATCH_1 STREQUAL version)
  message(FATAL_ERROR "${CPACK_KONTRA_CHANGELOG}: the latest entry is for '${CMAKE_MATCH_1}', "
    "but the package is ${version}: add an entry for it")
endif()
