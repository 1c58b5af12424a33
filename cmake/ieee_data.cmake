# The IEEE registries that the maker table is built from, as Debian's
# ieee-data installs them: PELNOR_IEEE_DATA_FILES, or a stop that names the
# package. Runs alone too: cmake -DPELNOR_IEEE_DATA_DIR=DIR -P ieee_data.cmake
if(NOT DEFINED PELNOR_IEEE_DATA_DIR)
  set(PELNOR_IEEE_DATA_DIR /usr/share/ieee-data)
endif()
set(PELNOR_IEEE_DATA_FILES)
foreach(registry oui.csv mam.csv oui36.csv iab.csv)
  set(file ${PELNOR_IEEE_DATA_DIR}/${registry})
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "${file} is missing: the table of network card makers is built "
      "from the IEEE registries of the Debian package ieee-data. Install it "
      "(scripts/deps.sh run, or apt-get install ieee-data) and configure again.")
  endif()
  list(APPEND PELNOR_IEEE_DATA_FILES ${file})
endforeach()
