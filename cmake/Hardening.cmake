# SPDX-License-Identifier: GPL-3.0-or-later
# The hardening Debian builds its packages with (dpkg-buildflags), for the optimised builds the
# package is made from: libc's checked calls and the stack protector stop the program at an
# overflow instead of letting it run on, stack probes keep a large frame from jumping over the
# guard page, indirect branches land only on marked targets where the processor enforces it, the
# program is position-independent, and the dynamic linker's tables are read-only once it is done.
# The sanitizer and fuzz builds get no compile flags: fortify needs optimising (at -O0 it only
# warns), and its checked calls hide buffers from the sanitizers' interceptors.
include(CheckCXXCompilerFlag)
include(CheckCXXSourceCompiles)
include(CheckPIESupported)
include(CMakePushCheckState)

check_pie_supported(OUTPUT_VARIABLE pie_error LANGUAGES CXX)
if(NOT CMAKE_CXX_LINK_PIE_SUPPORTED)
    message(WARNING "Executables will not be position-independent: ${pie_error}")
endif()
add_link_options(LINKER:-z,relro LINKER:-z,now)

if(SCRIBOLT_SANITIZE OR SCRIBOLT_FUZZ)
    return()
endif()

# Level 3 also checks buffers whose size is known only at run time; it needs the compiler's
# __builtin_dynamic_object_size and a C library that uses it.
cmake_push_check_state(RESET)
set(CMAKE_REQUIRED_FLAGS "-O2 -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=3")
check_cxx_source_compiles([[
#include <cstring>
#if !defined(__USE_FORTIFY_LEVEL) || __USE_FORTIFY_LEVEL < 3
#error "the C library has no fortify level 3"
#endif
int main(int argc, char** argv) {
    char name[16] = {};
    std::strncpy(name, argv[0], sizeof name - 1);
    return name[0] + static_cast<int>(__builtin_dynamic_object_size(argv + argc, 0));
}]] SCRIBOLT_HAS_FORTIFY_3)
cmake_pop_check_state()
if(SCRIBOLT_HAS_FORTIFY_3)
    set(fortify_level 3)
else()
    set(fortify_level 2)
endif()

set(optimised $<CONFIG:RelWithDebInfo,Release,MinSizeRel>)
add_compile_options($<${optimised}:-U_FORTIFY_SOURCE>
                    $<${optimised}:-D_FORTIFY_SOURCE=${fortify_level}>)
foreach(flag -fstack-protector-strong -fstack-clash-protection -fcf-protection)
    string(MAKE_C_IDENTIFIER "SCRIBOLT_HAS${flag}" supported)
    check_cxx_compiler_flag(${flag} ${supported})
    if(${supported})
        add_compile_options($<${optimised}:${flag}>)
    endif()
endforeach()
