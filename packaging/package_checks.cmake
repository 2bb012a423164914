# Read by cpack before it packages: refuses a build that is not made for a
# package, and a changelog whose latest entry is not this version; then sets
# what depends on cpack's own run (its environment, its folders).

if(CPACK_KONTRA_PACKAGE_PROBLEMS)
  list(JOIN CPACK_KONTRA_PACKAGE_PROBLEMS "; " problems)
  message(FATAL_ERROR "This build cannot be packaged: ${problems}.\n"
    "Package from a build of its own:\n"
    "  cmake -S . -B build/package -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr")
endif()

# The archive members of a package carry the modes cpack's umask gives them:
# packages made under another umask than dpkg-buildpackage's 022 would
# differ from the same commit's made elsewhere.
execute_process(COMMAND sh -c umask OUTPUT_VARIABLE umask OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT umask MATCHES "^0*22$")
  message(FATAL_ERROR "cpack runs under umask ${umask}: the packages would differ from the same "
    "commit's made under Debian's umask 022.  Package with\n"
    "  (cd build/package && umask 022 && cpack -G DEB)")
endif()

set(version "${CPACK_PACKAGE_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}")
file(STRINGS "${CPACK_KONTRA_CHANGELOG}" latest LIMIT_COUNT 1)
string(REGEX MATCH "^kontra \\(([^)]*)\\)" entry "${latest}")
if(NOT CMAKE_MATCH_1 STREQUAL version)
  message(FATAL_ERROR "${CPACK_KONTRA_CHANGELOG}: the latest entry is for '${CMAKE_MATCH_1}', "
    "but the package is ${version}: add an entry for it")
endif()

# cpack stamps every file and archive with SOURCE_DATE_EPOCH: the build's
# (the last commit's time), when cpack's environment gives none.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH} AND CPACK_KONTRA_SOURCE_DATE_EPOCH)
  set(ENV{SOURCE_DATE_EPOCH} ${CPACK_KONTRA_SOURCE_DATE_EPOCH})
endif()

# The programs need libserbus.so.1 where dpkg-shlibdeps looks for it: in the
# library's package, made in the same run.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS
    "${CPACK_PACKAGE_DIRECTORY}/_CPack_Packages/Linux/DEB/${CPACK_PACKAGE_FILE_NAME}/library${CPACK_KONTRA_LIBDIR}")
endif()
