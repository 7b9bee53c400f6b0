# Writes the list of the window library's window classes (cmake
# -DSOURCE_DIR=<src> -DOUTPUT=<file.cpp> -P Window_Classes.cmake): every
# class declared at the top of a header of the window folders (ui/,
# operator/, every <family>_window/, the main window's at the top of src)
# that is a window: it derives, here or through another class of the
# program, from QDialog, QWizard, QMainWindow or the unit window frame, or
# a constructor of its own gives it window flags (Qt::Window, Qt::Dialog,
# Qt::Tool) or sets its own caption. The list is compiled into the window
# test support (WindowClassesOfTheBuild, Window_Classes.h): a window class
# added later is on it without anyone naming it. The file is rewritten only
# when the list changes.

cmake_minimum_required(VERSION 3.25)

function(split_lines out text)
  # Lists split on semicolons and keep brackets together: neither may
  # reach the list as they stand.
  string(REPLACE ";" "<semicolon>" text "${text}")
  string(REPLACE "[" "<open>" text "${text}")
  string(REPLACE "]" "<close>" text "${text}")
  string(REPLACE "\n" ";" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

set(window_dirs ui operator)
file(GLOB family_dirs RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*_window)
list(APPEND window_dirs ${family_dirs})
set(headers)
set(sources)
foreach(dir ${window_dirs})
  file(GLOB_RECURSE found ${SOURCE_DIR}/${dir}/*.h)
  list(APPEND headers ${found})
  file(GLOB_RECURSE found ${SOURCE_DIR}/${dir}/*.cpp)
  list(APPEND sources ${found})
endforeach()
file(GLOB found ${SOURCE_DIR}/*.h)
list(APPEND headers ${found})
file(GLOB found ${SOURCE_DIR}/*.cpp)
list(APPEND sources ${found})
list(SORT headers)

# ---- The classes declared at a header's top (in its namespaces) ----------------------------
set(classes)
foreach(header ${headers})
  file(RELATIVE_PATH rel ${SOURCE_DIR} ${header})
  file(READ ${header} text)
  split_lines(lines "${text}")
  set(namespaces)
  set(decl "")
  foreach(line IN LISTS lines)
    if(decl STREQUAL "")
      if(line MATCHES "^namespace ([A-Za-z_0-9:]+) {")
        list(APPEND namespaces ${CMAKE_MATCH_1})
        continue()
      elseif(line MATCHES "^} // namespace")
        list(POP_BACK namespaces)
        continue()
      elseif(NOT line MATCHES "^class [A-Za-z_]")
        continue()
      endif()
    endif()
    string(APPEND decl " ${line}")
    if(NOT decl MATCHES "[{]|<semicolon>")
      continue()
    endif()
    if(decl MATCHES "^ class ([A-Za-z_0-9]+)( final)? *:([^{]*)[{]")
      set(name ${CMAKE_MATCH_1})
      string(REPLACE "," ";" bases "${CMAKE_MATCH_3}")
      set(base_names)
      foreach(base ${bases})
        string(REGEX REPLACE "(public|protected|private|virtual) " "" base "${base}")
        string(REGEX REPLACE "<.*" "" base "${base}")
        string(STRIP "${base}" base)
        list(APPEND base_names ${base})
      endforeach()
      string(JOIN "::" qualified ${namespaces} ${name})
      string(MAKE_C_IDENTIFIER "${qualified}" key)
      list(APPEND classes ${key})
      set(name_${key} ${qualified})
      set(short_${key} ${name})
      set(header_${key} ${rel})
      set(bases_${key} ${base_names})
      string(JOIN "::" scope_${key} ${namespaces})
    endif()
    set(decl "")
  endforeach()
endforeach()

# A base named in a class's own namespace, else at the top, else one of
# Qt's (or another library's) by its name.
foreach(key ${classes})
  set(resolved)
  foreach(base ${bases_${key}})
    string(MAKE_C_IDENTIFIER "${scope_${key}}::${base}" inner)
    string(MAKE_C_IDENTIFIER "${base}" outer)
    if(scope_${key} AND DEFINED name_${inner})
      list(APPEND resolved ${inner})
    elseif(DEFINED name_${outer})
      list(APPEND resolved ${outer})
    else()
      list(APPEND resolved "${base}")
    endif()
  endforeach()
  set(bases_${key} ${resolved})
endforeach()

# ---- Windows by descent --------------------------------------------------------------------
set(window_bases QDialog QWizard QMainWindow TUnit_Window_Frame)
set(windows)
set(changed ON)
while(changed)
  set(changed OFF)
  foreach(key ${classes})
    if(key IN_LIST windows)
      continue()
    endif()
    foreach(base ${bases_${key}})
      if(base IN_LIST window_bases OR base IN_LIST windows)
        list(APPEND windows ${key})
        set(changed ON)
        break()
      endif()
    endforeach()
  endforeach()
endwhile()

# ---- Windows by their constructors ----------------------------------------------------------
# A constructor runs from its "Class::Class(" line to the closing brace at
# the start of a line; its window flags stand in its base initializer, its
# caption is set on the window itself (not through a pointer or member).
foreach(key ${classes})
  set(constructors_${short_${key}} ${constructors_${short_${key}}} ${key})
endforeach()
foreach(source ${sources})
  file(READ ${source} text)
  split_lines(lines "${text}")
  set(owner "")
  foreach(line IN LISTS lines)
    if(owner STREQUAL "")
      # (The match's groups are read after it: a condition's references
      # are expanded before it runs.)
      if(NOT line MATCHES "^([A-Za-z_0-9]+::)*([A-Za-z_0-9]+)::([A-Za-z_0-9]+)[(]")
        continue()
      endif()
      if(NOT CMAKE_MATCH_2 STREQUAL CMAKE_MATCH_3 OR NOT DEFINED constructors_${CMAKE_MATCH_2})
        continue()
      endif()
      set(owner ${CMAKE_MATCH_2})
    elseif(line MATCHES "^}")
      set(owner "")
      continue()
    endif()
    if(line MATCHES "Qt::(Window|Dialog|Tool)[^A-Za-z]|(^|[^A-Za-z_0-9>.])setWindowTitle[(]")
      list(APPEND windows ${constructors_${owner}})
      set(owner "")
    endif()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES windows)

# ---- The list ------------------------------------------------------------------------------
# A window class another derives from is marked: the sweep may meet it
# through those.
set(bases)
foreach(key ${windows})
  list(APPEND bases ${bases_${key}})
endforeach()
set(includes)
set(rows)
foreach(key ${classes})
  if(NOT key IN_LIST windows)
    continue()
  endif()
  set(derived false)
  if(key IN_LIST bases)
    set(derived true)
  endif()
  list(APPEND includes "#include \"${header_${key}}\"")
  string(APPEND rows "        WindowClass<${name_${key}}>(\"${name_${key}}\", \"${header_${key}}\", ${derived}),\n")
endforeach()
list(REMOVE_DUPLICATES includes)
list(JOIN includes "\n" includes)
set(content "// Written by tests/support/window/Window_Classes.cmake from the window library's
// headers when the build runs: every window class of the program. Not edited by hand.
#include \"Window_Classes.h\"

${includes}

const std::vector<TWindowClass>& WindowClassesOfTheBuild()
{
    static const std::vector<TWindowClass> classes {
${rows}    };
    return classes;
}
")
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} old)
  if(old STREQUAL content)
    return()
  endif()
endif()
file(WRITE ${OUTPUT} "${content}")
