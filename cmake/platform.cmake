# The systems that Pelnor is built for: Windows and Linux. Any other stops
# here with the files that a port writes, rather than being taken for Linux.
if(NOT WIN32 AND NOT LINUX)
  message(FATAL_ERROR "Pelnor has no port to ${CMAKE_SYSTEM_NAME}. A port writes, "
    "for that system: probe/echo_probe_<system>.cpp (ResolveTarget and SendEcho of "
    "probe/echo_platform.h), probe/local_addresses_<system>.cpp, "
    "probe/neighbours_<system>.cpp, probe/name_lookup_<system>.cpp; it may take the POSIX "
    "files as they are (core/text_codec_posix.cpp, probe/echo_probe_posix.cpp, "
    "probe/ipv4_lookup_posix.cpp, ui/export/save_file_posix.cpp); and then adds an "
    "elseif() for the system wherever these CMakeLists.txt test LINUX. "
    "docs/architecture.md lists the same files.")
endif()
