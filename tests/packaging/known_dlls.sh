# Windows 10 and 11's KnownDLLs, and ntdll and kernelbase, which every process
# has before its first instruction: the DLLs that Windows takes from the
# system folder whatever the search order, with all that they import. Sourced.
known_dlls='^(advapi32|clbcatq|combase|comdlg32|coml2|difxapi|gdi32|gdiplus|imagehlp|imm32|kernel32|msctf|msvcrt|normaliz|nsi|ole32|oleaut32|psapi|rpcrt4|sechost|setupapi|shcore|shell32|shlwapi|user32|wldap32|ws2_32|ntdll|kernelbase)\.dll$'
