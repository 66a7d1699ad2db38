# Windows x64 cross-build with Debian's MinGW-w64: every workaround in one place.
#
# JUCE 8 supports only MSVC and clang-cl on Windows and refuses MinGW on purpose,
# so this build lives on the workarounds below, each with its reason. After a
# JUCE or MinGW update, this file and cmake/windows/include/ show what to recheck.
# Included by the top-level CMakeLists.txt when configured with
# -DCMAKE_TOOLCHAIN_FILE=cmake/windows/mingw-w64-x86_64.cmake (see build-windows.sh).
include_guard(GLOBAL)
include(ExternalProject)

set(HALVO_WIN_DIR "${CMAKE_CURRENT_LIST_DIR}")
set(HALVO_WIN_SRC "${CMAKE_SOURCE_DIR}/third_party/win-src" CACHE PATH
    "Debian source packages fetched by scripts/setup-windows.sh")

# --- Headers ----------------------------------------------------------------
# Bookworm's MinGW headers (v10) lack declarations JUCE 8's Direct2D,
# DirectWrite, DXGI, Direct3D 11, DirectComposition and UI Automation code uses;
# Debian 13's mingw-w64 source (v12) has them. Only these families are taken,
# copied into the build dir and searched before the system's.
set(HALVO_MINGW12_INCLUDE "${CMAKE_BINARY_DIR}/mingw12-include")
file(GLOB _halvo_mingw12_headers
  "${HALVO_WIN_SRC}/mingw-w64/mingw-w64-headers/include/d2d1*.h"
  "${HALVO_WIN_SRC}/mingw-w64/mingw-w64-headers/include/d2dbasetypes.h"
  "${HALVO_WIN_SRC}/mingw-w64/mingw-w64-headers/include/dcommon.h"
  "${HALVO_WIN_SRC}/mingw-w64/mingw-w64-headers/include/dwrite*.h"
  "${HALVO_WIN_SRC}/mingw-w64/mingw-w64-headers/include/dxgi*.h"
  "${HALVO_WIN_SRC}/mingw-w64/mingw-w64-headers/include/d3d11*.h"
  "${HALVO_WIN_SRC}/mingw-w64/mingw-w64-headers/include/d3dcommon.h"
  "${HALVO_WIN_SRC}/mingw-w64/mingw-w64-headers/include/dcomp*.h"
  "${HALVO_WIN_SRC}/mingw-w64/mingw-w64-headers/include/documenttarget.h"
  "${HALVO_WIN_SRC}/mingw-w64/mingw-w64-headers/include/uiautomation*.h")
if(NOT _halvo_mingw12_headers)
  message(FATAL_ERROR "mingw-w64 v12 headers not found in ${HALVO_WIN_SRC}: run scripts/setup-windows.sh")
endif()
file(COPY ${_halvo_mingw12_headers} DESTINATION "${HALVO_MINGW12_INCLUDE}")

# cmake/windows/include: small wrappers and stand-ins (each file says why);
# searched first, so its wrappers can #include_next the real header.
include_directories(BEFORE SYSTEM "${HALVO_MINGW12_INCLUDE}")
include_directories(BEFORE SYSTEM "${HALVO_WIN_DIR}/include")

# The prelude hides __MINGW32__ from JUCE's platform check, sets JUCE_64BIT and
# includes what MSVC pulls in implicitly.
add_compile_options("-include${HALVO_WIN_DIR}/include/halvo_mingw_prelude.h")

add_compile_definitions(
  NTDDI_VERSION=0x0A00000B          # NTDDI_WIN10_CO (SDK 10.0.22000): declarations JUCE's D2D/DXGI code needs are guarded by it
  JUCE_USE_WINDOWS_MEDIA_FORMAT=0   # the WMF reader needs wmsdk headers MinGW lacks
  JUCE_USE_FLAC=0                   # Debian strips JUCE's bundled FLAC; no MinGW build of it is needed
  JUCE_USE_OGGVORBIS=0)             # same for Ogg Vorbis

# GCC ignores MSVC's "#pragma comment(lib, ...)" in JUCE's Windows sources.
link_libraries(
  ws2_32 wininet version shlwapi winmm imm32 comctl32 dwmapi dbghelp
  d2d1 dwrite dxgi d3d11 dcomp dxguid sapi vfw32
  ole32 oleaut32 uuid)

# --- Image codecs and zlib ----------------------------------------------------
# Debian's JUCE has its bundled zlib, libpng and libjpeg removed (JUCE_INCLUDE_*_CODE
# is forced to 0). zlib comes from libz-mingw-w64-dev; libpng and libjpeg-turbo
# are built here as static MinGW libraries from their Debian source packages.
set(HALVO_WIN_DEPS "${CMAKE_BINARY_DIR}/deps")
file(MAKE_DIRECTORY "${HALVO_WIN_DEPS}/include")
set(_halvo_dep_args
  -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE}
  -DCMAKE_BUILD_TYPE=Release
  -DCMAKE_INSTALL_PREFIX=${HALVO_WIN_DEPS}
  -DCMAKE_INSTALL_LIBDIR=${HALVO_WIN_DEPS}/lib)

ExternalProject_Add(halvo_libpng
  SOURCE_DIR "${HALVO_WIN_SRC}/libpng1.6"
  BINARY_DIR "${CMAKE_BINARY_DIR}/deps-build/libpng"
  CMAKE_ARGS ${_halvo_dep_args}
    -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_TOOLS=OFF -DPNG_FRAMEWORK=OFF
  BUILD_BYPRODUCTS "${HALVO_WIN_DEPS}/lib/libpng16.a"
  EXCLUDE_FROM_ALL TRUE)

# JUCE's JPEG loader needs two fix-ups of the installed headers (see the script).
ExternalProject_Add(halvo_libjpeg
  SOURCE_DIR "${HALVO_WIN_SRC}/libjpeg-turbo"
  BINARY_DIR "${CMAKE_BINARY_DIR}/deps-build/libjpeg"
  CMAKE_ARGS ${_halvo_dep_args}
    -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF -DWITH_JAVA=OFF
  INSTALL_COMMAND ${CMAKE_COMMAND} --install <BINARY_DIR>
    COMMAND ${CMAKE_COMMAND} -DSRC=${HALVO_WIN_SRC}/libjpeg-turbo -DDEST=${HALVO_WIN_DEPS}
      -P "${HALVO_WIN_DIR}/jpeg-install-fixups.cmake"
  BUILD_BYPRODUCTS "${HALVO_WIN_DEPS}/lib/libjpeg.a"
  EXCLUDE_FROM_ALL TRUE)

add_library(halvo_win_codecs INTERFACE)
target_include_directories(halvo_win_codecs SYSTEM INTERFACE "${HALVO_WIN_DEPS}/include")
target_link_libraries(halvo_win_codecs INTERFACE
  "${HALVO_WIN_DEPS}/lib/libpng16.a" "${HALVO_WIN_DEPS}/lib/libjpeg.a" z)

# Every target of this build links the codecs (JUCE's graphics code is compiled
# into the plug-in's static library and into the test host).
link_libraries(halvo_win_codecs)

# --- Test host and host-level tests ---------------------------------------------
# The test host links JUCE's Linux image-codec package target; here the codecs
# come from halvo_win_codecs, so it stands for nothing.
add_library(juce::pkgconfig_JUCE_IMG_LINUX_DEPS INTERFACE IMPORTED)

# No MinGW build of GoogleTest is packaged: build Debian's googletest sources
# (/usr/src/googletest) with this toolchain and redirect find_package(GTest) to it.
set(HALVO_GTEST_SRC "/usr/src/googletest" CACHE PATH "GoogleTest sources (Debian package googletest)")
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory("${HALVO_GTEST_SRC}" "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)
if(NOT TARGET GTest::gtest)
  add_library(GTest::gtest ALIAS gtest)
endif()
file(WRITE "${CMAKE_FIND_PACKAGE_REDIRECTS_DIR}/gtest-config.cmake"
  "# GTest::gtest is built from Debian's googletest sources by cmake/windows/HalvoWindows.cmake.\n")

# --- Per-target fixes, applied once every target exists ----------------------
function(_halvo_collect_dirs dir out)
  set(result "${dir}")
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    string(FIND "${sub}" "${CMAKE_SOURCE_DIR}/" in_project)
    string(FIND "${sub}" "${HALVO_JUCE_DIR}" in_juce)
    if(in_project EQUAL 0 AND NOT in_juce EQUAL 0)
      _halvo_collect_dirs("${sub}" sub_result)
      list(APPEND result ${sub_result})
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

function(halvo_windows_finish_targets)
  _halvo_collect_dirs("${CMAKE_SOURCE_DIR}" dirs)

  # The codec libraries must be built before anything of this build links them.
  foreach(dir IN LISTS dirs)
    get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
    foreach(t IN LISTS targets)
      get_target_property(type ${t} TYPE)
      if(type MATCHES "^(EXECUTABLE|MODULE_LIBRARY|SHARED_LIBRARY|STATIC_LIBRARY)$")
        add_dependencies(${t} halvo_libpng halvo_libjpeg)
      endif()
    endforeach()
  endforeach()

  # GCC 12 rejects _Pragma inside a lambda used as a default member initialiser
  # (juce_DirectX_windows.h): in these two files JUCE's GCC warning push/pop
  # macros become no-ops.
  set(modules "${HALVO_JUCE_DIR}/modules")
  set_source_files_properties(
      "${modules}/juce_graphics/juce_graphics.cpp"
      "${modules}/juce_gui_basics/juce_gui_basics.cpp"
    DIRECTORY ${dirs}
    PROPERTIES COMPILE_OPTIONS "-include${HALVO_WIN_DIR}/include/halvo_no_gcc_warning_pragmas.h")

  # juce_vst3_helper (writes moduleinfo.json after the build) has a wmain entry
  # point; it runs under Wine as CMAKE_CROSSCOMPILING_EMULATOR.
  if(TARGET juce_vst3_helper)
    target_link_options(juce_vst3_helper PRIVATE -municode)
  endif()
endfunction()
cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL halvo_windows_finish_targets)

# Windows programs of this build (juce_vst3_helper, the test host) run under
# Wine, in a prefix of the build's own, without Wine's Mono/Gecko installers.
set(HALVO_WINEPREFIX "${CMAKE_BINARY_DIR}/wineprefix")
set(CMAKE_CROSSCOMPILING_EMULATOR
  /usr/bin/env WINEPREFIX=${HALVO_WINEPREFIX} WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
  ${HALVO_WINE64})
