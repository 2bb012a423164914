# Files that Debian wants compressed (manual pages, the package changelog)
# are gzipped at build time, without name or time stamp (gzip -9n), so that
# every build of the same source gives the same bytes.

# Every gzipped file, so that a program built as a target of its own
# (serbus_cli) brings the manual pages and changelogs its install needs.
add_custom_target(gzipped)

# Gzips SOURCE (relative to the calling folder) at build time into NAME.gz
# in the calling build folder, whose path goes into OUTPUT_VARIABLE.
function(gzip_at_build source name output_variable)
  set(input ${CMAKE_CURRENT_SOURCE_DIR}/${source})
  set(output ${CMAKE_CURRENT_BINARY_DIR}/${name}.gz)
  add_custom_command(OUTPUT ${output}
    COMMAND gzip -9n -c ${input} > ${output}
    DEPENDS ${input}
    VERBATIM)
  file(RELATIVE_PATH target ${PROJECT_BINARY_DIR} ${output})
  string(MAKE_C_IDENTIFIER "gzip_${target}" target)
  add_custom_target(${target} ALL DEPENDS ${output})
  add_dependencies(gzipped ${target})
  set(${output_variable} ${output} PARENT_SCOPE)
endfunction()

# Installs SOURCE (relative to the calling folder) as NAME.gz in DESTINATION.
function(install_gzipped source destination name)
  gzip_at_build(${source} ${name} output)
  install(FILES ${output} DESTINATION ${destination})
endfunction()

# Installs a manual page such as kontra.1 or libserbus.3 into its section.
function(install_man_page page)
  string(REGEX MATCH "[1-9]$" section ${page})
  if(NOT section)
    message(FATAL_ERROR "${page}: a manual page ends in its section number")
  endif()
  get_filename_component(name ${page} NAME)
  install_gzipped(${page} ${CMAKE_INSTALL_MANDIR}/man${section} ${name})
endfunction()
