# The runners through which the tests start a program of the Windows build
# under Wine, in the tests' prefix and with nothing of Wine's on standard
# error.

# Makes the runner script `runner` for the program `exe`, named by its place
# in the Windows build (CARTRIX_WINDOWS_BUILD); Wine is CARTRIX_WINE, started
# by CARTRIX_SETARCH in the prefix CARTRIX_WINE_PREFIX.
function(cartrix_wine_runner runner exe)
  file(CONFIGURE OUTPUT ${runner} @ONLY CONTENT [=[#!/bin/sh
# Runs @exe@ under Wine in the tests' prefix, with nothing of Wine's on
# standard error. Made by CMake.
export WINEPREFIX='@CARTRIX_WINE_PREFIX@' WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml=' LANG=C.UTF-8
exec '@CARTRIX_SETARCH@' x86_64 -R '@CARTRIX_WINE@' '@CARTRIX_WINDOWS_BUILD@/@exe@' "$@"
]=])
  file(CHMOD ${runner} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
       WORLD_READ WORLD_EXECUTE)
endfunction()
