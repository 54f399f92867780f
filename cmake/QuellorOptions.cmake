# Warnings and optimisation shared by the plug-in, the tests and the benchmarks.
# No -ffast-math: the path relies on exact float results and NaN checks.
add_library (quellor_options INTERFACE)

target_link_libraries (quellor_options INTERFACE
    juce::juce_recommended_config_flags
    juce::juce_recommended_warning_flags)

if (CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT MINGW)
    # -flto=auto links in parallel; JUCE's own LTO flag links serially.
    target_compile_options (quellor_options INTERFACE $<$<CONFIG:Release>:-flto=auto>)
    target_link_options (quellor_options INTERFACE $<$<CONFIG:Release>:-flto=auto>)
endif()

if (MINGW)
    # Debian's JUCE takes zlib, libpng and libjpeg from the system, and links them itself only on
    # Linux; on Windows they are the static builds that scripts/build-windows.sh makes.
    set (ZLIB_USE_STATIC_LIBS ON)
    find_package (PNG REQUIRED)
    find_package (JPEG REQUIRED)
    target_link_libraries (quellor_options INTERFACE PNG::PNG JPEG::JPEG)
endif()
