# What the Windows image loads before its first instruction. The loader
# resolves the import table before any of the program's code runs, so before
# it restricts the DLL search to the system folder: the table names only
# KnownDLLs, which Windows always takes from the system folder, and every other
# DLL is delay-imported, loaded on its first call.

# pelnor_delay_import(NAME DLL FUNCTION...): an INTERFACE library NAME that
# links the functions of DLL through a delay-import library made by dlltool,
# in place of the DLL's import library. A function missing from the list
# fails the link.
function(pelnor_delay_import name dll)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/delay_imports)
  string(REPLACE ";" "\n" functions "${ARGN}")
  file(CONFIGURE OUTPUT ${dir}/${name}.def CONTENT "LIBRARY \"${dll}\"\nEXPORTS\n${functions}\n")
  # dlltool names the library's symbols after its output and its members
  # after the temporary prefix: both relative and fixed, for the same
  # image from any build folder.
  add_custom_command(OUTPUT ${dir}/lib${name}.a
    COMMAND ${CMAKE_DLLTOOL} --input-def ${name}.def --dllname ${dll} --output-delaylib lib${name}.a
      --temp-prefix ${name}
    WORKING_DIRECTORY ${dir}
    DEPENDS ${dir}/${name}.def
    COMMENT "Delay-import library for ${dll}" VERBATIM)
  add_custom_target(${name}_library DEPENDS ${dir}/lib${name}.a)
  add_library(${name} INTERFACE)
  target_link_libraries(${name} INTERFACE ${dir}/lib${name}.a)
  add_dependencies(${name} ${name}_library)
endfunction()

# pelnor_load_config_flags(TARGET): after each link, points TARGET's load
# configuration directory at the program's _load_config_used, which GNU ld
# leaves out; its DependentLoadFlags then reach the loader. The tool runs on
# the build machine.
function(pelnor_load_config_flags target)
  find_program(PELNOR_HOST_CXX NAMES c++ g++ REQUIRED)
  set(tool ${PROJECT_BINARY_DIR}/packaging/image_load_config)
  set(source ${PROJECT_SOURCE_DIR}/packaging/windows/image_load_config.cpp)
  if(NOT TARGET pelnor_image_load_config)
    add_custom_command(OUTPUT ${tool}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/packaging
      COMMAND ${PELNOR_HOST_CXX} -std=c++20 -O2 -Wall -Wextra -Wpedantic -o ${tool} ${source}
      DEPENDS ${source} VERBATIM)
    add_custom_target(pelnor_image_load_config DEPENDS ${tool})
  endif()
  add_dependencies(${target} pelnor_image_load_config)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${tool} $<TARGET_FILE:${target}> VERBATIM)
endfunction()
