cmake_minimum_required (VERSION 3.22)

# Fails unless the DLL given as BINARY exports exactly the VST3 entry points and imports nothing
# but DLLs that every Windows installation has (so no MinGW runtime or image-library DLLs).
# Usage: cmake -DOBJDUMP=... -DBINARY=... -P CheckDllLinkage.cmake
set (expectedExports ExitDll GetPluginFactory InitDll)
set (systemDlls
    advapi32 comdlg32 d2d1 dwrite dxgi gdi32 imm32 kernel32 msvcrt ole32 oleaut32 opengl32 rpcrt4
    shell32 shlwapi user32 uuid version wininet winmm ws2_32 wsock32)

execute_process (COMMAND "${OBJDUMP}" -p "${BINARY}" OUTPUT_VARIABLE dump RESULT_VARIABLE result)
if (NOT result EQUAL 0)
    message (FATAL_ERROR "${OBJDUMP} could not read ${BINARY}")
endif()

# The name table follows "[Ordinal/Name Pointer] Table": lines like "	[   0] ExitDll".
string (REGEX MATCH "\\[Ordinal/Name Pointer\\] Table\n([^\n]+\n)*" nameTable "${dump}")
string (REGEX MATCHALL "\\[ *[0-9]+\\] [^\n]+" exportLines "${nameTable}")
set (exports)
foreach (line IN LISTS exportLines)
    string (REGEX REPLACE "^\\[ *[0-9]+\\] " "" name "${line}")
    list (APPEND exports "${name}")
endforeach()
list (SORT exports)

if (NOT exports STREQUAL expectedExports)
    message (FATAL_ERROR "exports are '${exports}', expected '${expectedExports}'")
endif()

string (REGEX MATCHALL "DLL Name: [^\n]+" importLines "${dump}")
if (NOT importLines)
    message (FATAL_ERROR "no imports found in ${BINARY}")
endif()

set (foreign)
foreach (line IN LISTS importLines)
    string (REGEX REPLACE "DLL Name: (.+)\\.[dD][lL][lL]" "\\1" dll "${line}")
    string (TOLOWER "${dll}" dll)
    if (NOT dll IN_LIST systemDlls)
        list (APPEND foreign "${dll}.dll")
    endif()
endforeach()

if (foreign)
    message (FATAL_ERROR "imports DLLs that are not part of Windows: ${foreign}")
endif()

list (LENGTH importLines numImports)
message (STATUS "exports ${exports}; ${numImports} system DLL imports")
