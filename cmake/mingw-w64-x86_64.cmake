# Cross build for 64-bit Windows with Debian's mingw-w64 (the posix thread
# model, which std::thread needs). Everything is linked statically, so that
# cartrix.exe needs no DLL beside it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# cartrix-svg draws with the header-only parts of Anti-Grain Geometry and stb,
# taken from the Debian packages' own folders (libagg-dev, libstb-dev): those
# folders hold nothing but these libraries' headers. The host's include
# folder itself is never searched, since glibc's headers would come in.
set(CARTRIX_AGG_INCLUDE_DIR /usr/include/agg2 CACHE PATH "Folder of the Anti-Grain Geometry headers")
set(CARTRIX_STB_INCLUDE_DIR /usr/include/stb CACHE PATH "Folder of the stb headers")

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# cartrix-view's header-only libraries, Boost and nlohmann/json, come from the
# Debian packages of the build machine. Their folders alone are handed to the
# compiler, as system headers, through a folder of links in the build folder:
# the machine's own include folder never is, or glibc's headers would come in.
set(CARTRIX_CROSS_HEADERS "${CMAKE_BINARY_DIR}/cross-headers")
foreach(library boost nlohmann)
  if(NOT EXISTS "${CARTRIX_CROSS_HEADERS}/${library}" AND EXISTS "/usr/include/${library}")
    file(MAKE_DIRECTORY "${CARTRIX_CROSS_HEADERS}")
    file(CREATE_LINK "/usr/include/${library}" "${CARTRIX_CROSS_HEADERS}/${library}" SYMBOLIC)
  endif()
endforeach()
