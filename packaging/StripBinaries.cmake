# SPDX-License-Identifier: GPL-3.0-or-later
# Run by cpack before it builds the package: strips the program and the window module as
# Debian's own tools do, also dropping the compiler's notes (.comment, .note) that a stripped
# binary still carries.
file(GLOB_RECURSE binaries "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/bin/scribolt"
     "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/scribolt-window.so")
foreach(binary IN LISTS binaries)
    set(unneeded)
    if(binary MATCHES "\\.so$")
        set(unneeded --strip-unneeded)
    endif()
    execute_process(COMMAND strip --remove-section=.comment --remove-section=.note ${unneeded}
                            ${binary} COMMAND_ERROR_IS_FATAL ANY)
endforeach()
if(NOT binaries)
    message(FATAL_ERROR "no binaries to strip under ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
