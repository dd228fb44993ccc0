# Puts the page together as one file: the styles, the module (with its
# WebAssembly inside) and the page's script into the page's text, and the
# measurement's module and the map workers' SIMD module (each packed, as
# pack_part.py writes it), the measurement's scripts and the workers' scripts
# as texts, from which the page starts the measurement once the first chart
# is there, and its workers (the fit and sound workers from the measurement's
# module's text, the map's without SIMD from the page's own).
#   cmake -DPAGE=velkora.html -DSTYLE=velkora.css -DMODULE=velkora.js -DLAB_MODULE=velkora-lab.js
#         -DLAB_MODULE_PACKED=velkora_web_lab.packed -DSCRIPT=velkora-page.js
#         -DWORKER_SIMD_PACKED=velkora_map_worker_simd.packed
#         -DWORKER_SCRIPT=map-worker.js -DFIT_WORKER_SCRIPT=fit-worker.js
#         -DMEASUREMENT_SCRIPT=measurement.js -DRECORDING_STORE_SCRIPT=recording-store.js
#         -DRECORDER_SCRIPT=recorder.js -DSOUND_SCRIPT=sound.js
#         -DSOUND_WORKER_SCRIPT=sound-worker.js -DSOUND_WORKLET_SCRIPT=sound-worklet.js -DOUTPUT=velkora.html
#         -P assemble_page.cmake
file(READ "${PAGE}" page)
file(READ "${STYLE}" style)
file(READ "${MODULE}" module)
file(READ "${LAB_MODULE}" lab_module)
file(READ "${LAB_MODULE_PACKED}" lab_module_packed)
file(READ "${SCRIPT}" script)
file(READ "${WORKER_SIMD_PACKED}" worker_simd_packed)
file(READ "${WORKER_SCRIPT}" worker_script)
file(READ "${FIT_WORKER_SCRIPT}" fit_worker_script)
file(READ "${MEASUREMENT_SCRIPT}" measurement_script)
file(READ "${RECORDING_STORE_SCRIPT}" recording_store_script)
file(READ "${RECORDER_SCRIPT}" recorder_script)
file(READ "${SOUND_SCRIPT}" sound_script)
file(READ "${SOUND_WORKER_SCRIPT}" sound_worker_script)
file(READ "${SOUND_WORKLET_SCRIPT}" sound_worklet_script)
foreach(part module lab_module_packed script worker_simd_packed worker_script fit_worker_script measurement_script recording_store_script
             recorder_script sound_script sound_worker_script sound_worklet_script)
  # Either would end or change the <script> element that holds the part.
  foreach(closing "</script" "<!--")
    string(FIND "${${part}}" "${closing}" at)
    if(NOT at EQUAL -1)
      message(FATAL_ERROR "the ${part} holds ${closing} and cannot stand inside the page")
    endif()
  endforeach()
endforeach()
# string(REPLACE) would treat nothing in these specially, but the texts are large: split once each.
foreach(pair "/*STYLE*/;style" "/*MODULE*/;module" "/*LAB_MODULE*/;lab_module_packed" "/*SCRIPT*/;script" "/*WORKER_SIMD*/;worker_simd_packed" "/*WORKER_SCRIPT*/;worker_script" "/*FIT_WORKER_SCRIPT*/;fit_worker_script"
             "/*MEASUREMENT_SCRIPT*/;measurement_script" "/*RECORDING_STORE_SCRIPT*/;recording_store_script"
             "/*RECORDER_SCRIPT*/;recorder_script"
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
# The policy allows the page's own scripts by their hashes, no other inline
# script: the SHA-256 of each executed <script> element's text, in base64.
function(hex_to_base64 hex out)
  set(alphabet "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/")
  string(LENGTH "${hex}" length)
  set(result "")
  set(at 0)
  while(at LESS length)
    # Three bytes (six hex digits, fewer at the end) become four characters.
    math(EXPR left "${length} - ${at}")
    if(left GREATER 6)
      set(left 6)
    endif()
    string(SUBSTRING "${hex}" ${at} ${left} group)
    math(EXPR pad "(6 - ${left}) / 2")
    if(pad EQUAL 1)
      string(APPEND group "00")
    elseif(pad EQUAL 2)
      string(APPEND group "0000")
    endif()
    math(EXPR value "0x${group}")
    foreach(shift 18 12 6 0)
      math(EXPR index "(${value} >> ${shift}) & 63")
      string(SUBSTRING "${alphabet}" ${index} 1 character)
      string(APPEND result "${character}")
    endforeach()
    math(EXPR at "${at} + 6")
  endwhile()
  if(pad EQUAL 1)
    string(REGEX REPLACE ".$" "=" result "${result}")
  elseif(pad EQUAL 2)
    string(REGEX REPLACE "..$" "==" result "${result}")
  endif()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

# The measurement's module runs as the text it was before it was packed.
string(SHA256 digest "${lab_module}")
hex_to_base64("${digest}" encoded)
set(hashes " 'sha256-${encoded}'")
set(rest "${page}")
string(FIND "${rest}" "<script" open)
while(NOT open EQUAL -1)
  string(SUBSTRING "${rest}" ${open} -1 rest)
  string(FIND "${rest}" ">" tagEnd)
  string(SUBSTRING "${rest}" 0 ${tagEnd} tag)
  math(EXPR from "${tagEnd} + 1")
  string(SUBSTRING "${rest}" ${from} -1 rest)
  string(FIND "${rest}" "</script>" close)
  # The workers' texts (type="text/plain") are data, not run: they need no
  # hash. A text the page runs later as a script of its own says so (data-runs);
  # a packed one (data-packed) has its hash from its text above.
  string(FIND "${tag}" "text/plain" plain)
  string(FIND "${tag}" "data-runs" runs)
  string(FIND "${tag}" "data-packed" packed)
  if(plain EQUAL -1 OR (NOT runs EQUAL -1 AND packed EQUAL -1))
    string(SUBSTRING "${rest}" 0 ${close} body)
    string(SHA256 digest "${body}")
    hex_to_base64("${digest}" encoded)
    string(APPEND hashes " 'sha256-${encoded}'")
  endif()
  string(SUBSTRING "${rest}" ${close} -1 rest)
  string(FIND "${rest}" "<script" open)
endwhile()
# The page's one style element by its hash too: no other style sheet, and no style attribute, applies.
string(FIND "${page}" "<style>" styleOpen)
string(FIND "${page}" "</style>" styleClose)
if(styleOpen EQUAL -1 OR styleClose EQUAL -1)
  message(FATAL_ERROR "${PAGE} has no <style> element")
endif()
math(EXPR styleFrom "${styleOpen} + 7")
math(EXPR styleLength "${styleClose} - ${styleFrom}")
string(SUBSTRING "${page}" ${styleFrom} ${styleLength} styleText)
string(SHA256 digest "${styleText}")
hex_to_base64("${digest}" encoded)
string(REPLACE "/*STYLE_HASH*/" "'sha256-${encoded}'" page "${page}")
string(FIND "${page}" "/*SCRIPT_HASHES*/" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${PAGE} has no /*SCRIPT_HASHES*/ in its policy")
endif()
string(REPLACE "/*SCRIPT_HASHES*/" "${hashes}" page "${page}")
file(WRITE "${OUTPUT}.part" "${page}")
file(RENAME "${OUTPUT}.part" "${OUTPUT}")
