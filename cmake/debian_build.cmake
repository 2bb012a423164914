# Builds as Debian makes its own: a release build with the hardening flags,
# its symbols and compiler notes stripped at install; and every build the
# same bytes from every clone of the same commit.

# Writes an executable shell script NAME in the build folder that runs
# COMMAND with the script's arguments; its path goes into OUTPUT_VARIABLE.
function(write_wrapper name command output_variable)
  set(script ${PROJECT_BINARY_DIR}/wrappers/${name})
  file(WRITE ${script} "#!/bin/sh\nexec ${command} \"$@\"\n")
  file(CHMOD ${script} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
    GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  set(${output_variable} ${script} PARENT_SCOPE)
endfunction()

if(CMAKE_BUILD_TYPE STREQUAL "Release")
  # Debian's flags with every hardening feature, bind-now among them (plain
  # dpkg-buildflags leaves -z,now out).  Run in the source folder, so that
  # its -ffile-prefix-map takes the clone's path out of the objects.
  find_program(DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
        ${DPKG_BUILDFLAGS} --get ${kind}
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
      OUTPUT_VARIABLE debian_${kind}
      OUTPUT_STRIP_TRAILING_WHITESPACE
      COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
  string(APPEND CMAKE_CXX_FLAGS " ${debian_CPPFLAGS} ${debian_CXXFLAGS}")
  file(RELATIVE_PATH binary_in_source ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
  if(binary_in_source MATCHES "^\\.\\.")
    string(APPEND CMAKE_CXX_FLAGS " -ffile-prefix-map=${PROJECT_BINARY_DIR}=.")
  endif()
  foreach(kind EXE SHARED MODULE)
    string(APPEND CMAKE_${kind}_LINKER_FLAGS " ${debian_LDFLAGS}")
  endforeach()

  # Stripped as dh_strip does: the compilers' .comment notes go too.
  write_wrapper(strip "${CMAKE_STRIP} --remove-section=.comment" CMAKE_STRIP)
endif()

# The linker's build ID hashes the program, its run path in the build tree
# included: relative to the program, the path is the same in every clone.
set(CMAKE_BUILD_RPATH_USE_ORIGIN ON)

# Every time stamp in the build's output (the packages' file times, the
# resources rcc compiles into kontra) is SOURCE_DATE_EPOCH, or when that is
# unset the last commit's time.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(KONTRA_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
else()
  execute_process(
    COMMAND git -C ${PROJECT_SOURCE_DIR} log -1 --format=%ct
    OUTPUT_VARIABLE KONTRA_SOURCE_DATE_EPOCH
    OUTPUT_STRIP_TRAILING_WHITESPACE
    ERROR_QUIET)
  if(NOT KONTRA_SOURCE_DATE_EPOCH)
    message(STATUS "No SOURCE_DATE_EPOCH and no git history: the build's output carries the time it is made")
  endif()
endif()

# rcc takes each resource's time from SOURCE_DATE_EPOCH in its own
# environment, else from the file: TARGET's rcc runs with the time above.
# The wrapper is named after the time, so that a new time (a new commit)
# makes the resources compile again.
function(rcc_at_source_date target)
  if(KONTRA_SOURCE_DATE_EPOCH)
    get_target_property(rcc Qt6::rcc LOCATION)
    write_wrapper(rcc-at-${KONTRA_SOURCE_DATE_EPOCH}
      "env SOURCE_DATE_EPOCH=${KONTRA_SOURCE_DATE_EPOCH} ${rcc}" wrapper)
    set_target_properties(${target} PROPERTIES AUTORCC_EXECUTABLE ${wrapper})
  endif()
endfunction()
