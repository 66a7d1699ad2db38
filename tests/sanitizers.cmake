# Sanitizer builds. HALVO_SANITIZER instruments every target of the build,
# JUCE's module code and the VST3 bundle included, so that a fault inside the
# framework's wrapper is seen as well as one in the system's own code:
#   address - AddressSanitizer with LeakSanitizer, plus UndefinedBehaviorSanitizer
#   thread  - ThreadSanitizer
#   fuzzer  - clang only: libFuzzer coverage with ASan and UBSan on all code;
#             the fuzz targets link libFuzzer's driver (tests/fuzz)
# Any report stops the program (-fno-sanitize-recover=all here; halt_on_error
# in the run-time options that scripts/sanitize.sh sets).
set(HALVO_SANITIZER "" CACHE STRING "Sanitizer build: address, thread, fuzzer or empty")
set_property(CACHE HALVO_SANITIZER PROPERTY STRINGS "" address thread fuzzer)

set(_halvo_san_flags "")
if(HALVO_SANITIZER STREQUAL "address")
  set(_halvo_san_flags -fsanitize=address,undefined -fno-sanitize-recover=all)
elseif(HALVO_SANITIZER STREQUAL "thread")
  set(_halvo_san_flags -fsanitize=thread)
elseif(HALVO_SANITIZER STREQUAL "fuzzer")
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "HALVO_SANITIZER=fuzzer needs clang (CC=clang CXX=clang++)")
  endif()
  set(_halvo_san_flags -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all)
elseif(NOT HALVO_SANITIZER STREQUAL "")
  message(FATAL_ERROR "Unknown HALVO_SANITIZER '${HALVO_SANITIZER}'")
endif()

if(_halvo_san_flags)
  # Readable stacks in reports; sanitizer builds use RelWithDebInfo, which
  # JUCE's config flags leave alone (Release would force -O3 on top).
  add_compile_options(${_halvo_san_flags} -fno-omit-frame-pointer)
  add_link_options(${_halvo_san_flags})
  string(TOUPPER "${HALVO_SANITIZER}" _halvo_san_upper)
  add_compile_definitions(HALVO_SANITIZER_${_halvo_san_upper}=1)
endif()

if(HALVO_SANITIZER STREQUAL "fuzzer")
  # clang keeps the sanitizer runtime out of shared objects: the bundle's
  # instrumentation resolves against the program that loads it (the fuzzer, the
  # manifest helper). JUCE links the module with --no-undefined, which the
  # later -z undefs lifts for this build only.
  cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}"
    CALL target_link_options HalvoPlugin_VST3 PRIVATE "-Wl,-z,undefs")
endif()
