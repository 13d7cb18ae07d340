# Checks a Windows build of the JNI library, as the Java VM will see it:
#   cmake -DDLL=solvanto.dll -DOBJDUMP=<mingw objdump> -DJNI_HEADER=<javac -h header>
#         [-DNM=nm -DLINUX_LIBRARY=libsolvanto.so] -P CheckDllExports.cmake
# - the DLL exports exactly the Java_* functions that the header declares,
#   with undecorated names (no "_name@n" of 32-bit __stdcall);
# - when a Linux library is given, its exported Java_* functions are the same;
# - the DLL imports no MinGW runtime DLL (libstdc++, libgcc, winpthread).
cmake_minimum_required(VERSION 3.18)

foreach(var DLL OBJDUMP JNI_HEADER)
  if(NOT ${var})
    message(FATAL_ERROR "CheckDllExports: ${var} is not given")
  endif()
endforeach()

execute_process(COMMAND ${OBJDUMP} -p ${DLL} OUTPUT_VARIABLE dump RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "CheckDllExports: ${OBJDUMP} -p ${DLL} failed")
endif()
string(REPLACE "\n" ";" dump_lines "${dump}")

# Export names: the lines "[   n] name" of the name pointer table.
set(exports "")
set(imports "")
set(in_names FALSE)
foreach(line IN LISTS dump_lines)
  if(line MATCHES "^\\[Ordinal/Name Pointer\\] Table")
    set(in_names TRUE)
  elseif(in_names AND line MATCHES "^[ \t]+\\[ *[0-9]+\\] (.+)$")
    list(APPEND exports "${CMAKE_MATCH_1}")
  elseif(in_names)
    set(in_names FALSE)
  endif()
  if(line MATCHES "^[ \t]*DLL Name: (.+)$")
    list(APPEND imports "${CMAKE_MATCH_1}")
  endif()
endforeach()
list(SORT exports)

file(STRINGS ${JNI_HEADER} declared REGEX "JNICALL Java_")
list(TRANSFORM declared REPLACE ".*JNICALL (Java_[A-Za-z0-9_]+).*" "\\1")
list(SORT declared)

set(failures "")
# Appends to failures what lies in only one of two sorted name lists.
function(compare_names what dll_names other_names other_label)
  if(NOT "${${dll_names}}" STREQUAL "${${other_names}}")
    set(only_dll ${${dll_names}})
    list(REMOVE_ITEM only_dll ${${other_names}})
    set(only_other ${${other_names}})
    list(REMOVE_ITEM only_other ${${dll_names}})
    set(failures "${failures}${what}:\n  only in the DLL: ${only_dll}\n  only in ${other_label}: ${only_other}\n"
        PARENT_SCOPE)
  endif()
endfunction()

compare_names("exports differ from the JNI header" exports declared "the header")

if(LINUX_LIBRARY)
  if(NOT NM)
    set(NM nm)
  endif()
  execute_process(COMMAND ${NM} -D --defined-only ${LINUX_LIBRARY} OUTPUT_VARIABLE nm_out RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "CheckDllExports: ${NM} -D ${LINUX_LIBRARY} failed")
  endif()
  string(REGEX MATCHALL "Java_[A-Za-z0-9_]+" linux_exports "${nm_out}")
  list(SORT linux_exports)
  list(REMOVE_DUPLICATES linux_exports)
  set(dll_java ${exports})
  list(FILTER dll_java INCLUDE REGEX "^Java_")
  compare_names("Java_* exports differ from ${LINUX_LIBRARY}" dll_java linux_exports "the Linux library")
endif()

foreach(import IN LISTS imports)
  if(import MATCHES "^lib(stdc\\+\\+|gcc|winpthread)")
    string(APPEND failures "imports the MinGW runtime DLL ${import}\n")
  endif()
endforeach()

list(LENGTH exports count)
if(failures)
  message(FATAL_ERROR "CheckDllExports: ${DLL}:\n${failures}")
endif()
message(STATUS "${DLL}: ${count} undecorated Java_* exports; imports: ${imports}")
