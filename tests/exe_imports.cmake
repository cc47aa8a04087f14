cmake_minimum_required(VERSION 3.25)
# Fails when the exe imports one of the C library's 32-bit time functions, which give no time
# after 03:14:07 UTC on 19 January 2038. Run as: cmake -DOBJDUMP=... -DEXE=... -P exe_imports.cmake
execute_process(COMMAND ${OBJDUMP} -p ${EXE} OUTPUT_VARIABLE dump RESULT_VARIABLE failed)
if(failed OR NOT dump MATCHES "DLL Name: msvcrt.dll")
  message(FATAL_ERROR "cannot read the import table of ${EXE}")
endif()
# The imported names: lines "<hint-rva> <hint> <name>" under the import table.
string(REGEX MATCHALL "\n\t[0-9a-f]+[ \t]+[0-9]+[ \t]+[A-Za-z_0-9@]+" rows "${dump}")
set(names)
foreach(row IN LISTS rows)
  string(REGEX REPLACE ".*[ \t]([A-Za-z_0-9@]+)$" "\\1" name "${row}")
  list(APPEND names ${name})
endforeach()
foreach(forbidden time localtime _time32 _localtime32 _localtime32_s mktime _mktime32)
  if(forbidden IN_LIST names)
    message(FATAL_ERROR "the exe imports the 32-bit ${forbidden}")
  endif()
endforeach()
# The table was read: the system's clock and its local-time conversion, which the schedule
# reads, are among its names.
foreach(needed GetSystemTimeAsFileTime SystemTimeToTzSpecificLocalTime)
  if(NOT needed IN_LIST names)
    message(FATAL_ERROR "the exe does not import ${needed}; imports read: ${names}")
  endif()
endforeach()
message(STATUS "no 32-bit time import among ${EXE}'s imports")
