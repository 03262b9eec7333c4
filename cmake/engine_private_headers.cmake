# Third-party libraries are private to the engine. Their headers sit in /usr/include, which every
# compiler searches, so leaving them off a target's include path is not enough. For every library in
# SLUICE_ENGINE_PRIVATE_LIBRARIES this writes, into the build tree, a stand-in for each of its headers
# under the same name; the stand-in stops the compile with a message. sluice_engine_private_headers()
# puts those stand-ins first on a target's include path, so including one of the libraries from the
# game, the app, a test or a benchmark fails to build, and so does including an engine header that
# includes one.

set(SLUICE_HEADER_GUARD_DIR ${CMAKE_BINARY_DIR}/engine_private_headers)
set(SLUICE_ENGINE_PRIVATE_LIBRARIES)

# sluice_guard_library(NAME MARKER ENTRY...): MARKER is a header path that locates the include root
# (found by find_path; a library that is not installed is skipped); each ENTRY is a file or a folder under that root whose headers are guarded.
function(sluice_guard_library name marker)
  find_path(SLUICE_ROOT_OF_${name} ${marker})
  set(root ${SLUICE_ROOT_OF_${name}})
  if(NOT root)
    return()  # not installed, so nothing can include it
  endif()
  set(headers)
  foreach(entry ${ARGN})
    if(IS_DIRECTORY ${root}/${entry})
      file(GLOB_RECURSE found LIST_DIRECTORIES false RELATIVE ${root} ${root}/${entry}/*)
      list(APPEND headers ${found})
    elseif(EXISTS ${root}/${entry})
      list(APPEND headers ${entry})
    endif()
  endforeach()
  foreach(header ${headers})
    set(SLUICE_GUARDED_HEADER ${header})
    set(SLUICE_GUARDED_LIBRARY ${name})
    # CONFIGURE rewrites a file only when its text changes, so a reconfigure rebuilds nothing.
    file(CONFIGURE OUTPUT ${SLUICE_HEADER_GUARD_DIR}/${name}/${header} @ONLY CONTENT
      "#error \"<@SLUICE_GUARDED_HEADER@> (@SLUICE_GUARDED_LIBRARY@) is private to src/engine: use the engine's own types\"\n")
  endforeach()
  set(SLUICE_ENGINE_PRIVATE_LIBRARIES ${SLUICE_ENGINE_PRIVATE_LIBRARIES} ${name} PARENT_SCOPE)
endfunction()

sluice_guard_library(nlohmann-json nlohmann/json.hpp nlohmann)
sluice_guard_library(SDL SDL2/SDL.h SDL2)
sluice_guard_library(Box2D box2d/box2d.h box2d)
sluice_guard_library(SQLite sqlite3.h sqlite3.h sqlite3ext.h)
sluice_guard_library(spdlog spdlog/spdlog.h spdlog fmt)
sluice_guard_library(GL GLES3/gl3.h GLES GLES2 GLES3 EGL KHR)
sluice_guard_library(ImGui imgui/imgui.h imgui)
sluice_guard_library(curl curl/curl.h curl)

# sluice_engine_private_headers(TARGET [ALLOW NAME...]): TARGET cannot include the guarded libraries
# except those named after ALLOW (a test or benchmark that exercises one library directly).
function(sluice_engine_private_headers target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "ALLOW")
  foreach(name ${SLUICE_ENGINE_PRIVATE_LIBRARIES})
    if(NOT name IN_LIST arg_ALLOW)
      target_include_directories(${target} BEFORE PRIVATE ${SLUICE_HEADER_GUARD_DIR}/${name})
    endif()
  endforeach()
endfunction()
