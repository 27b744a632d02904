# Compiler flags of the fuzzing build (CORVANE_BUILD_FUZZ, clang only), included by the top
# CMakeLists.txt before any target exists, so that the libraries the harnesses drive are
# instrumented too: coverage for libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "CORVANE_BUILD_FUZZ needs clang (libFuzzer): configure with CMAKE_CXX_COMPILER=clang++")
endif()

# clang 14 cannot emit the function-type check of UBSan for coroutine bodies ("Cannot
# represent a difference across sections"); every other check stays on, in every unit.
# Debug information comes with the build type (scripts/fuzz: line tables only, -g1).
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=function
                    -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
add_link_options(-fsanitize=address,undefined)
# Boost 1.74 looks for coroutines under clang only in libc++'s <experimental/coroutine>; with
# libstdc++ clang 14 has the standard <coroutine>, which Asio uses once told.
add_compile_definitions(BOOST_ASIO_HAS_CO_AWAIT=1 BOOST_ASIO_HAS_STD_COROUTINE=1)
