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
    # 64-bit Windows only promises a 16-byte aligned stack, and GCC there cannot realign it for
    # the AVX2 path's 32-byte spills; the assembler then writes them as unaligned moves.
    target_compile_options (quellor_options INTERFACE -Wa,-muse-unaligned-vector-move)

    # Debian's JUCE takes zlib, libpng and libjpeg from the system, and links them itself only on
    # Linux; on Windows they are the static builds that scripts/build-windows.sh makes.
    set (ZLIB_USE_STATIC_LIBS ON)
    find_package (PNG REQUIRED)
    find_package (JPEG REQUIRED)
    target_link_libraries (quellor_options INTERFACE PNG::PNG JPEG::JPEG)
endif()

# Sanitizer builds (clang): for example -DQUELLOR_SANITIZERS=address,undefined or =thread.
# Every target that takes these options is instrumented, the plug-in bundle included.
set (QUELLOR_SANITIZERS "" CACHE STRING "Comma-separated -fsanitize= list for the plug-in and its tests")
option (QUELLOR_BUILD_FUZZERS "Build the libFuzzer targets (clang only)" OFF)

if (QUELLOR_SANITIZERS)
    target_compile_options (quellor_options INTERFACE
        -fsanitize=${QUELLOR_SANITIZERS} -fno-sanitize-recover=all -fno-omit-frame-pointer)
    # The instrumented bundle takes the sanitizer runtime from the host that loads it, so its
    # link must allow those symbols to stay undefined (JUCE links plug-ins with --no-undefined).
    target_link_options (quellor_options INTERFACE -fsanitize=${QUELLOR_SANITIZERS} -Wl,-z,undefs)
endif()

if (QUELLOR_BUILD_FUZZERS)
    # Coverage feedback for the code under fuzzing; each fuzz target links the fuzzer itself.
    target_compile_options (quellor_options INTERFACE -fsanitize=fuzzer-no-link)
endif()
