# Runs in cpack, on the staged files before they are packed: Debian's
# layout for a game. Its program goes in /usr/games (where `cmake --install`
# keeps bin/), and its manual pages are compressed with gzip -9n (no name,
# no time stamp, so the same build makes the same package).
file(GLOB stagedPrefixes LIST_DIRECTORIES true "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr")
foreach(prefix IN LISTS stagedPrefixes)
  if(EXISTS "${prefix}/bin/particles")
    file(MAKE_DIRECTORY "${prefix}/games")
    file(RENAME "${prefix}/bin/particles" "${prefix}/games/particles")
    file(GLOB leftInBin "${prefix}/bin/*")
    if(NOT leftInBin)
      file(REMOVE_RECURSE "${prefix}/bin")
    endif()
  endif()
  file(GLOB_RECURSE pages "${prefix}/share/man/man*/*.[0-9]")
  foreach(page IN LISTS pages)
    execute_process(COMMAND gzip -9nf "${page}" COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
endforeach()
