# Run by "cmake --install" before anything is copied: notes the prefix and
# which of the folders the installation puts files into do not exist yet (the
# prefix itself included), in VELIX_FOLDERS_RECORD, so that uninstall.cmake
# can take them away again once they are empty; folders that were there
# before, such as /usr/local/bin, stay. The folders come in
# VELIX_INSTALL_DIRS, relative to the prefix. A staged installation (DESTDIR,
# as CPack's) notes nothing: its files are not on this system.
if("$ENV{DESTDIR}" STREQUAL "")
  set(made "")
  foreach(dir IN LISTS VELIX_INSTALL_DIRS)
    set(path "${CMAKE_INSTALL_PREFIX}")
    string(REPLACE "/" ";" parts "${dir}")
    foreach(part "" ${parts})
      if(NOT part STREQUAL "")
        string(APPEND path "/${part}")
      endif()
      if(NOT EXISTS "${path}")
        list(APPEND made "${path}")
      endif()
    endforeach()
  endforeach()
  # Earlier installations from this build made theirs.
  if(EXISTS "${VELIX_FOLDERS_RECORD}")
    file(STRINGS "${VELIX_FOLDERS_RECORD}" before)
    list(POP_FRONT before)
    list(APPEND made ${before})
  endif()
  list(REMOVE_DUPLICATES made)
  list(JOIN made "\n" text)
  file(WRITE "${VELIX_FOLDERS_RECORD}" "${CMAKE_INSTALL_PREFIX}\n${text}\n")
endif()
