# Run after libjpeg-turbo's install step (cmake -P, see HalvoWindows.cmake).
# JUCE's JPEG loader includes jpeglib.h inside a namespace with JPEG_INTERNALS
# defined and, under GCC on Windows, expects jpeglibNamespace::boolean:
#  - jpegint.h (not installed by libjpeg-turbo) is copied beside jpeglib.h;
#  - jconfig.h skips its "boolean" typedef once <windows.h> (rpcndr.h) has
#    declared ::boolean; declare it always (the same unsigned char type).
file(COPY "${SRC}/jpegint.h" DESTINATION "${DEST}/include")
file(READ "${DEST}/include/jconfig.h" text)
string(REGEX REPLACE "#ifndef __RPCNDR_H__[^\n]*\n(typedef unsigned char boolean;)\n#endif" "\\1" fixed "${text}")
if(fixed MATCHES "__RPCNDR_H__" OR NOT fixed MATCHES "typedef unsigned char boolean;")
  message(FATAL_ERROR "jconfig.h: unexpected boolean typedef, recheck this fix-up")
endif()
file(WRITE "${DEST}/include/jconfig.h" "${fixed}")
