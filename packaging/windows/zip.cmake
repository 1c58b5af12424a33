# Packs the portable zip from the files in DIR that FILES names, in that
# order: cmake -DZIP=out.zip -DDIR=dir "-DFILES=a.exe b.txt" -P zip.cmake
# Fixed modes keep the builder's umask out of the archive's bytes; the entry
# times follow SOURCE_DATE_EPOCH where it is set, and UTC keeps the builder's
# time zone out of their DOS form, which is local time.
set(ENV{TZ} UTC)
separate_arguments(FILES UNIX_COMMAND "${FILES}")
foreach(name ${FILES})
  set(mode OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  if(name MATCHES "\\.exe$")
    list(APPEND mode OWNER_EXECUTE GROUP_EXECUTE WORLD_EXECUTE)
  endif()
  file(CHMOD ${DIR}/${name} PERMISSIONS ${mode})
endforeach()
file(REMOVE ${ZIP})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${ZIP} --format=zip ${FILES}
                WORKING_DIRECTORY ${DIR} COMMAND_ERROR_IS_FATAL ANY)
