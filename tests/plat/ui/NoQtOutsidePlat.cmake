# Fails when a file outside src/plat includes a Qt header: Qt stays behind the platform layer.
# The other seams are the reference engine's own: its gui/ folder (its settings windows live in
# other programs' X windows, which the platform layer does not offer) and its desktop/ folder
# (it reads the pictures macros look for with Qt's image readers), whose tests draw pictures
# and show a Qt window to find them in.
file(GLOB_RECURSE files
  "${ROOT}/src/*.h" "${ROOT}/src/*.cpp" "${ROOT}/tests/*.h" "${ROOT}/tests/*.cpp"
  "${ROOT}/tools/*.h" "${ROOT}/tools/*.cpp" "${ROOT}/bench/*.cpp" "${ROOT}/fuzz/*.cpp")
set(offenders "")
foreach(file IN LISTS files)
  if(file MATCHES "^${ROOT}/src/plat/" OR file MATCHES "^${ROOT}/tools/engine/(gui|desktop)/"
     OR file MATCHES "^${ROOT}/tests/tools/engine/desktop/")
    continue()
  endif()
  file(STRINGS "${file}" hits REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](Q[A-Za-z]*|Qt[A-Za-z]*/)")
  if(hits)
    list(APPEND offenders "${file}")
  endif()
endforeach()
if(offenders)
  message(FATAL_ERROR "Qt headers outside src/plat:\n${offenders}")
endif()
