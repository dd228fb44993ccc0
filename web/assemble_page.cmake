# Puts the page together as one file: the styles, the module (with its
# WebAssembly inside) and the page's script into the page's text, and the map
# workers' modules and scripts as texts, from which the page starts its
# workers (the fit worker from the page's own module's text).
#   cmake -DPAGE=velkora.html -DSTYLE=velkora.css -DMODULE=velkora.js -DSCRIPT=velkora-page.js
#         -DWORKER=velkora_map_worker.js -DWORKER_SIMD=velkora_map_worker_simd.js
#         -DWORKER_SCRIPT=map-worker.js -DFIT_WORKER_SCRIPT=fit-worker.js
#         -DMEASUREMENT_SCRIPT=measurement.js -DRECORDER_SCRIPT=recorder.js -DSOUND_SCRIPT=sound.js
#         -DSOUND_WORKER_SCRIPT=sound-worker.js -DSOUND_WORKLET_SCRIPT=sound-worklet.js -DOUTPUT=velkora.html
#         -P assemble_page.cmake
file(READ "${PAGE}" page)
file(READ "${STYLE}" style)
file(READ "${MODULE}" module)
file(READ "${SCRIPT}" script)
file(READ "${WORKER}" worker)
file(READ "${WORKER_SIMD}" worker_simd)
file(READ "${WORKER_SCRIPT}" worker_script)
file(READ "${FIT_WORKER_SCRIPT}" fit_worker_script)
file(READ "${MEASUREMENT_SCRIPT}" measurement_script)
file(READ "${RECORDER_SCRIPT}" recorder_script)
file(READ "${SOUND_SCRIPT}" sound_script)
file(READ "${SOUND_WORKER_SCRIPT}" sound_worker_script)
file(READ "${SOUND_WORKLET_SCRIPT}" sound_worklet_script)
foreach(part module script worker worker_simd worker_script fit_worker_script measurement_script recorder_script
             sound_script sound_worker_script sound_worklet_script)
  # Either would end or change the <script> element that holds the part.
  foreach(closing "</script" "<!--")
    string(FIND "${${part}}" "${closing}" at)
    if(NOT at EQUAL -1)
      message(FATAL_ERROR "the ${part} holds ${closing} and cannot stand inside the page")
    endif()
  endforeach()
endforeach()
# string(REPLACE) would treat nothing in these specially, but the texts are large: split once each.
foreach(pair "/*STYLE*/;style" "/*MODULE*/;module" "/*SCRIPT*/;script" "/*WORKER*/;worker"
             "/*WORKER_SIMD*/;worker_simd" "/*WORKER_SCRIPT*/;worker_script" "/*FIT_WORKER_SCRIPT*/;fit_worker_script"
             "/*MEASUREMENT_SCRIPT*/;measurement_script" "/*RECORDER_SCRIPT*/;recorder_script"
             "/*SOUND_SCRIPT*/;sound_script" "/*SOUND_WORKER_SCRIPT*/;sound_worker_script"
             "/*SOUND_WORKLET_SCRIPT*/;sound_worklet_script")
  list(GET pair 0 marker)
  list(GET pair 1 part)
  string(FIND "${page}" "${marker}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${PAGE} has no ${marker}")
  endif()
  string(LENGTH "${marker}" length)
  string(SUBSTRING "${page}" 0 ${at} before)
  math(EXPR after_start "${at} + ${length}")
  string(SUBSTRING "${page}" ${after_start} -1 after)
  set(page "${before}${${part}}${after}")
endforeach()
file(WRITE "${OUTPUT}.part" "${page}")
file(RENAME "${OUTPUT}.part" "${OUTPUT}")
