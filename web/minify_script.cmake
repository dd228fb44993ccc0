# One of the page's scripts without its comments and indentation, as the
# module's own code goes into the page: Emscripten's printer, on Node with
# Debian's acorn. The source stays as it is written.
#   cmake -DNODE=node -DOPTIMIZER=.../acorn-optimizer.js -DINPUT=page/x.js -DOUTPUT=x.js -P minify_script.cmake
execute_process(COMMAND ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs ${NODE} ${OPTIMIZER} ${INPUT} minifyWhitespace
                OUTPUT_FILE ${OUTPUT}.part ERROR_VARIABLE problem RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE ${OUTPUT}.part)
  message(FATAL_ERROR "${INPUT} could not be minified: ${problem}")
endif()
file(RENAME ${OUTPUT}.part ${OUTPUT})
