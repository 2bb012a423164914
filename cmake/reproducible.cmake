# Every build the same bytes from every clone of the same commit, whatever
# the clone's folder and the build folder are called.

# Writes an executable shell script NAME in the build folder that runs
# COMMAND with the script's arguments; its path goes into OUTPUT_VARIABLE.
function(write_wrapper name command output_variable)
  set(script ${PROJECT_BINARY_DIR}/wrappers/${name})
  file(WRITE ${script} "#!/bin/sh\nexec ${command} \"$@\"\n")
  file(CHMOD ${script} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
    GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  set(${output_variable} ${script} PARENT_SCOPE)
endfunction()

# The objects' debug information names the files compiled, and the
# linker's build ID hashes it.  Debian's flags write the source folder as
# ".", this the build folder, where moc's and rcc's sources are made; and
# moc's sources include their headers through the include path, not
# through a path up from the build folder, as deep as that is.
add_compile_options(-ffile-prefix-map=${PROJECT_BINARY_DIR}=.)
set(CMAKE_AUTOMOC_PATH_PREFIX ON)

# The build ID also hashes the run path in the build tree: relative to the
# program, the path is the same in every clone.
set(CMAKE_BUILD_RPATH_USE_ORIGIN ON)

# Every time stamp in the build's output (the resources rcc compiles into
# kontra) is SOURCE_DATE_EPOCH, which dpkg-buildpackage sets from
# debian/changelog, or when that is unset the last commit's time.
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
