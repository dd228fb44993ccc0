# Puts the page together as one file: the styles, the module (with its
# WebAssembly inside) and the page's script into the page's text.
#   cmake -DPAGE=velkora.html -DSTYLE=velkora.css -DMODULE=velkora.js -DSCRIPT=velkora-page.js
#         -DOUTPUT=velkora.html -P assemble_page.cmake
file(READ "${PAGE}" page)
file(READ "${STYLE}" style)
file(READ "${MODULE}" module)
file(READ "${SCRIPT}" script)
foreach(part module script)
  string(FIND "${${part}}" "</script" closing)
  if(NOT closing EQUAL -1)
    message(FATAL_ERROR "the ${part} holds </script and cannot stand inside the page")
  endif()
endforeach()
# string(REPLACE) would treat nothing in these specially, but the texts are large: split once each.
foreach(pair "/*STYLE*/;style" "/*MODULE*/;module" "/*SCRIPT*/;script")
  list(GET pair 0 marker)
  list(GET pair 1 part)
  string(FIND "${page}" "${marker}" at)
  string(LENGTH "${marker}" length)
  string(SUBSTRING "${page}" 0 ${at} before)
  math(EXPR after_start "${at} + ${length}")
  string(SUBSTRING "${page}" ${after_start} -1 after)
  set(page "${before}${${part}}${after}")
endforeach()
file(WRITE "${OUTPUT}" "${page}")
