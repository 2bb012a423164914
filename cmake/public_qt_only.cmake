# The build uses Qt's public interface only: no target links a private Qt
# module or reads a private Qt include folder, and no source of the project
# includes a private Qt header.  What is private to Qt may change with any
# patch version of Qt (a security update among them), which the programs
# must outlive.  A private module, folder or header fails the configuration.

function(public_qt_only_property target properties pattern what)
  foreach(property IN LISTS properties)
    get_target_property(values ${target} ${property})
    if(values MATCHES "${pattern}")
      message(FATAL_ERROR "${target} ${what} (${CMAKE_MATCH_0}): use Qt's public interface only")
    endif()
  endforeach()
endfunction()

function(public_qt_only_targets directory)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    public_qt_only_property(${target} "LINK_LIBRARIES;INTERFACE_LINK_LIBRARIES" "Qt[0-9]*::[A-Za-z]+Private"
      "links a private Qt module")
    public_qt_only_property(${target} "INCLUDE_DIRECTORIES;INTERFACE_INCLUDE_DIRECTORIES"
      "Qt[A-Za-z]+/[0-9]+\\.[0-9]+\\.[0-9]+" "reads a private Qt include folder")
  endforeach()
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    public_qt_only_targets(${subdirectory})
  endforeach()
endfunction()

function(public_qt_only_sources)
  file(GLOB_RECURSE sources RELATIVE ${PROJECT_SOURCE_DIR}
    ${PROJECT_SOURCE_DIR}/kontra/*.h ${PROJECT_SOURCE_DIR}/kontra/*.cpp
    ${PROJECT_SOURCE_DIR}/tests/*.h ${PROJECT_SOURCE_DIR}/tests/*.cpp
    ${PROJECT_SOURCE_DIR}/bench/*.h ${PROJECT_SOURCE_DIR}/bench/*.cpp)
  foreach(source IN LISTS sources)
    file(STRINGS ${PROJECT_SOURCE_DIR}/${source} includes REGEX "^[ \t]*#[ \t]*include")
    if(includes MATCHES "[<\"]([^>\"]*/)?(private|qpa)/[^>\"]*[>\"]|[<\"]([^>\"]*/)?q[a-z_]*_p\\.h[>\"]")
      message(FATAL_ERROR "${source} includes a private Qt header (${CMAKE_MATCH_0}): use Qt's public interface only")
    endif()
  endforeach()
endfunction()

public_qt_only_targets(${PROJECT_SOURCE_DIR})
public_qt_only_sources()
