# Read by cpack before each generator runs (CPACK_PROJECT_CONFIG_FILE). CPack
# DEB only warns when it cannot work out the package's dependencies, and then
# makes a package that installs where Qt is missing and cannot start there:
# stop instead, naming the Debian package that brings the missing tool. The
# tools are looked for on PATH, as a shell would run them.
if(CPACK_GENERATOR STREQUAL "DEB")
  foreach(need "dpkg-shlibdeps;dpkg-dev" "file;file")
    list(GET need 0 tool)
    list(GET need 1 package)
    find_program(tool_path ${tool} NO_DEFAULT_PATH PATHS ENV PATH NO_CACHE)
    if(NOT tool_path)
      message(FATAL_ERROR "${tool} is not found: without it the Debian package would lack "
        "its dependencies. Install the Debian package ${package} "
        "(scripts/deps.sh package, or apt-get install ${package}) and run cpack again.")
    endif()
    unset(tool_path)
  endforeach()
endif()
