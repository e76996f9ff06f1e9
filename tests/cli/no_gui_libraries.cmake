# Fails when the program needs a GUI library: Qt Gui or Widgets, X11, xcb, Wayland, EGL or
# OpenGL. Reads the libraries the binary names itself (objdump -p: NEEDED on ELF, DLL Name on
# PE) and, where ldd is at hand, every library they pull in.
#   cmake -DPROGRAM=FILE -DOBJDUMP=FILE [-DLDD=FILE] -P no_gui_libraries.cmake
set(gui_pattern "(Qt6Gui|Qt6Widgets|Qt6OpenGL|libX11|libxcb|libwayland|libEGL|libGL|libOpenGL|opengl32)")

execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM} OUTPUT_VARIABLE headers RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "objdump -p ${PROGRAM} failed: ${status}")
endif()
string(REGEX MATCHALL "(NEEDED|DLL Name:)[ \t]+[^\n]+" named "${headers}")
if(NOT named)
  message(FATAL_ERROR "objdump -p ${PROGRAM} lists no library at all")
endif()
set(found "")
foreach(line IN LISTS named)
  if(line MATCHES "${gui_pattern}")
    list(APPEND found "${line}")
  endif()
endforeach()

if(LDD)
  execute_process(COMMAND ${LDD} ${PROGRAM} OUTPUT_VARIABLE loaded RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "ldd ${PROGRAM} failed: ${status}")
  endif()
  string(REPLACE "\n" ";" loaded "${loaded}")
  foreach(line IN LISTS loaded)
    if(line MATCHES "${gui_pattern}")
      list(APPEND found "ldd: ${line}")
    endif()
  endforeach()
endif()

if(found)
  string(REPLACE ";" "\n  " found "${found}")
  message(FATAL_ERROR "${PROGRAM} needs GUI libraries:\n  ${found}")
endif()
message(STATUS "${PROGRAM} needs no GUI library")
