# Runs at install time, when the prefix given to `cmake --install --prefix` is known: the
# launcher entry starts the program by its installed path, so it works whether or not the
# prefix's bin folder is on PATH.
set(bindir "${CMAKE_INSTALL_PREFIX}/${TIDRA_BINDIR}")
if(IS_ABSOLUTE "${TIDRA_BINDIR}")
  set(bindir "${TIDRA_BINDIR}")
endif()
# Exec= quoting: the path as one double-quoted word, with the characters special inside quotes
# escaped and each backslash written twice more for the desktop-file value.
string(REPLACE "\\" "\\\\\\\\" program "${bindir}/tidra")
foreach(special "\"" "`" "$")
  string(REPLACE "${special}" "\\\\${special}" program "${program}")
endforeach()
string(REPLACE "%" "%%" program "${program}")
set(TIDRA_EXEC "\"${program}\"")
# Written straight into the destination: an install leaves the build folder as it was.
set(entry "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${TIDRA_DATADIR}/applications/app.tidra.Tidra.desktop")
message(STATUS "Installing: ${entry}")
configure_file("${TIDRA_DESKTOP_SOURCE}" "${entry}" @ONLY)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${entry}")
