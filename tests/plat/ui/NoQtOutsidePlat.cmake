# Fails when a file outside src/plat includes a Qt header: Qt stays behind the platform layer.
# The one other seam is the reference engine's gui/ folder: its settings windows live in
# other programs' X windows, which the platform layer does not offer.
file(GLOB_RECURSE files
  "${ROOT}/src/*.h" "${ROOT}/src/*.cpp" "${ROOT}/tests/*.h" "${ROOT}/tests/*.cpp"
  "${ROOT}/tools/*.h" "${ROOT}/tools/*.cpp" "${ROOT}/bench/*.cpp" "${ROOT}/fuzz/*.cpp")
set(offenders "")
foreach(file IN LISTS files)
  if(file MATCHES "^${ROOT}/src/plat/" OR file MATCHES "^${ROOT}/tools/engine/gui/")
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
