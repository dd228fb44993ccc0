# The window's texts for the page, read from the window's own form description
# (window/TForm1.ui), so that both show the same words, and whether its fields
# take only digits: writes a header of constants for the page's module.
#   cmake -DFORM=TForm1.ui -DOUTPUT=form_texts.h -P form_texts.cmake
file(READ "${FORM}" form)

# The first <string> of the property `property` after the widget `widget`.
function(widget_text widget property result)
  string(FIND "${form}" "name=\"${widget}\"" start)
  if(start LESS 0)
    message(FATAL_ERROR "${FORM} has no widget ${widget}")
  endif()
  string(SUBSTRING "${form}" ${start} -1 rest)
  string(FIND "${rest}" "<property name=\"${property}\">" at)
  string(SUBSTRING "${rest}" ${at} -1 rest)
  string(FIND "${rest}" "<string>" open)
  string(FIND "${rest}" "</string>" close)
  math(EXPR from "${open} + 8")
  math(EXPR length "${close} - ${from}")
  string(SUBSTRING "${rest}" ${from} ${length} text)
  string(REPLACE "&gt;" ">" text "${text}")
  string(REPLACE "&lt;" "<" text "${text}")
  string(REPLACE "&quot;" "\"" text "${text}")
  string(REPLACE "&amp;" "&" text "${text}")
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  set(${result} "${text}" PARENT_SCOPE)
endfunction()

# The <bool> of the property `property` of the widget `widget`, false where it has none.
function(widget_bool widget property result)
  string(FIND "${form}" "name=\"${widget}\"" start)
  string(SUBSTRING "${form}" ${start} -1 rest)
  # The widget's own properties end where the next widget begins.
  string(FIND "${rest}" "</widget>" end)
  string(SUBSTRING "${rest}" 0 ${end} rest)
  string(FIND "${rest}" "<property name=\"${property}\">" at)
  set(value false)
  if(at GREATER_EQUAL 0)
    string(SUBSTRING "${rest}" ${at} -1 rest)
    string(REGEX MATCH "<bool>([a-z]+)</bool>" found "${rest}")
    if(CMAKE_MATCH_1 STREQUAL "true")
      set(value true)
    endif()
  endif()
  set(${result} ${value} PARENT_SCOPE)
endfunction()

set(header "// Made from the window's form description at build time.\n#pragma once\n\nnamespace velkora::form_texts {\n\n")
foreach(entry "title;TForm1;windowTitle" "chain;Label1;text" "loadCaption;Label2;text" "totalCaption;Label3;text"
              "pointCaption;Label4;text"
              "button;Button2;text" "halfLifeCaption;Label5;text" "chartName;PaintBox1;accessibleName")
  list(GET entry 0 name)
  list(GET entry 1 widget)
  list(GET entry 2 property)
  widget_text(${widget} ${property} text)
  string(APPEND header "inline constexpr const char* ${name} = \"${text}\";\n")
endforeach()
# Whether each field takes only digits from the keyboard.
foreach(entry "loadNumbersOnly;Edit1" "totalNumbersOnly;Edit2" "pointNumbersOnly;Edit3")
  list(GET entry 0 name)
  list(GET entry 1 widget)
  widget_bool(${widget} NumbersOnly value)
  string(APPEND header "inline constexpr bool ${name} = ${value};\n")
endforeach()
string(APPEND header "\n} // namespace velkora::form_texts\n")
file(WRITE "${OUTPUT}.new" "${header}")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
