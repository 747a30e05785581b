# Writes IN to OUT as plain text with CR LF line ends. A manual page (.1 or
# .7) is formatted first, by MANDOC or else GROFF, and the overstrikes that
# make bold and underlined letters are taken out; any other file is copied.
#
# cmake -DIN=page -DOUT=text [-DMANDOC=path] [-DGROFF=path] -P render.cmake
if(IN MATCHES "\\.[17]$")
  if(MANDOC)
    execute_process(COMMAND ${MANDOC} -T ascii ${IN}
      OUTPUT_VARIABLE text RESULT_VARIABLE failed)
  else()
    execute_process(COMMAND ${GROFF} -t -man -T ascii -P -c ${IN}
      OUTPUT_VARIABLE text RESULT_VARIABLE failed)
  endif()
  if(failed)
    message(FATAL_ERROR "${IN}: the formatter failed")
  endif()
  string(ASCII 8 backspace)
  string(REGEX REPLACE "[^\n]${backspace}" "" text "${text}")
else()
  file(READ ${IN} text)
endif()
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUT} "${text}")
