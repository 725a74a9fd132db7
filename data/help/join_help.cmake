# cmake -DOUTPUT=file -DSOURCES=a;b;c -P join_help.cmake: writes the sources one after another
# into OUTPUT, each ending with a line break, so that the help reader sees one file.
set(joined "")
foreach(source IN LISTS SOURCES)
  file(READ ${source} part)
  string(APPEND joined "${part}")
  if(NOT joined MATCHES "\n$")
    string(APPEND joined "\n")
  endif()
endforeach()
file(WRITE ${OUTPUT}.tmp "${joined}")
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
