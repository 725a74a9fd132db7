# Installs the build into a scratch prefix and checks that the program, its help file, the
# report engine, the label styles, the tool, the desktop entry and the icon land where they are
# looked for, and that the entry names them.
# Run with -DBUILD_DIR=<build> -DPREFIX=<scratch prefix>.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
  RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

foreach(file bin/rostelle bin/DOZAR.HLP bin/RAZEZUZU bin/lbl_us.def bin/lbl_us.dbt
             bin/rostelle-tool share/applications/rostelle.desktop
             share/icons/hicolor/scalable/apps/rostelle.svg)
  if(NOT EXISTS ${PREFIX}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
if(NOT IS_DIRECTORY ${PREFIX}/bin OR IS_DIRECTORY ${PREFIX}/bin/rostelle)
  message(FATAL_ERROR "bin/rostelle is not a program")
endif()

file(STRINGS ${PREFIX}/share/applications/rostelle.desktop entry)
list(GET entry 0 first)
if(NOT first STREQUAL "[Desktop Entry]")
  message(FATAL_ERROR "the desktop entry does not start with its group: ${first}")
endif()
foreach(line "Type=Application" "Exec=rostelle" "Icon=rostelle" "Name=Rostelle")
  list(FIND entry "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the desktop entry lacks \"${line}\"")
  endif()
endforeach()
file(READ ${PREFIX}/share/icons/hicolor/scalable/apps/rostelle.svg icon)
if(NOT icon MATCHES "<svg")
  message(FATAL_ERROR "the icon is not an SVG image")
endif()
file(REMOVE_RECURSE ${PREFIX})
