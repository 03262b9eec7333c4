# Run by ctest (see tests/CMakeLists.txt): compiles a one-line file that includes HEADER with the include
# path of a target outside the engine and passes only when the compile fails with the stand-in's
# message, so a target that loses its stand-in headers shows.
#   cmake -DCOMPILER=... -DINCLUDES=dir;dir... -DHEADER=SDL2/SDL.h -P engine_private_headers_check.cmake

set(probe ${CMAKE_CURRENT_BINARY_DIR}/engine_private_headers_probe_${PROBE_NAME}.cpp)
file(WRITE ${probe} "#include <${HEADER}>\n")
set(flags)
foreach(dir ${INCLUDES})
  list(APPEND flags -I${dir})
endforeach()
execute_process(COMMAND ${COMPILER} -std=c++20 -fsyntax-only ${flags} ${probe}
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
file(REMOVE ${probe})
if(result EQUAL 0)
  message(FATAL_ERROR "<${HEADER}> compiled with this include path; it must be refused")
endif()
if(NOT out MATCHES "is private to src/engine")
  message(FATAL_ERROR "<${HEADER}> failed for another reason:\n${out}")
endif()
