# The program's icon, drawn at build time from its own picture by a
# native build of it (scripts/make-icon.sh): the same picture for the
# Linux install, the Windows resources and the web page.

# particles_icon(OUTPUT PROGRAM SIZE [PADDED]): the command that draws the
# icon SIZE px square into the PNG file OUTPUT with the program PROGRAM (a
# path, or $<TARGET_FILE:...> of this build's), in the middle of a black
# square PADDED px across where that is given.
function(particles_icon output program size)
  get_filename_component(folder ${output} DIRECTORY)
  get_filename_component(name ${output} NAME)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/make-icon.sh ${program} ${size} ${output} ${ARGN}
    DEPENDS ${PROJECT_SOURCE_DIR}/scripts/make-icon.sh ${program}
    COMMENT "Drawing the ${size} px icon ${name}"
    VERBATIM)
endfunction()

# particles_icons(VARIABLE PROGRAM PATTERN SIZE...): the icon at each
# SIZE, into the file PATTERN names with <size> in it for the size; the
# files into VARIABLE, in the order of the sizes.
function(particles_icons variable program pattern)
  set(files)
  foreach(size IN LISTS ARGN)
    string(REPLACE "<size>" ${size} file ${pattern})
    particles_icon(${file} ${program} ${size})
    list(APPEND files ${file})
  endforeach()
  set(${variable} ${files} PARENT_SCOPE)
endfunction()
