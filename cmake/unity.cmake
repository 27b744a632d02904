# Unity builds: a target's sources compiled a batch at a time, each batch as one unit that
# includes them, so that the headers they share (Boost.Asio and Beast, GoogleTest,
# nlohmann::json, the standard library) are parsed and their templates instantiated once per
# batch, not once per file: most of the compile time went there. Off, every file is compiled
# alone, which also shows whether each one includes what it uses.
option(CORVANE_UNITY_BUILD "Compile the targets named by corvane_unity_build() in batches of sources" ON)
# Clean builds on two cores: with 12 sources a unit build/, build-asan/ and build-fuzz/ took
# 456 s; 8 took 20 s more in build/ alone, 16 the same as 12; 24 saved 6 % more, with compiles
# near 2 GB in build-asan/ and twice the files recompiled after a change to one.
set(CORVANE_UNITY_BATCH_SIZE 12 CACHE STRING "Sources per unit of a unity build")

# corvane_unity_build(<target>...): those targets in batches, when CORVANE_UNITY_BUILD is on.
# Every source of a target gets the same flags; CMake leaves a source with flags of its own
# (COMPILE_OPTIONS, COMPILE_DEFINITIONS, INCLUDE_DIRECTORIES) out of the batches.
function(corvane_unity_build)
  if(NOT CORVANE_UNITY_BUILD)
    return()
  endif()
  foreach(target ${ARGN})
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${CORVANE_UNITY_BATCH_SIZE})
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      # Included .cpp files look like headers to g++: their anonymous-namespace types would warn.
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  endforeach()
endfunction()
