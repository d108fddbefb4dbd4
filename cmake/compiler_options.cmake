# Compile options by compiler, for every target of this directory and below.
#
# Results are fixed to the bit, so the one essential flag is the one that stops
# the compiler from fusing a*b+c into an FMA (-ffp-contract=off; GCC fuses by
# default in GNU mode, Clang under some settings); fast-math is never allowed.

set(TAVRILON_GNU_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wno-missing-field-initializers)

if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-ffp-contract=off -fno-fast-math ${TAVRILON_GNU_WARNINGS})
elseif(CMAKE_CXX_COMPILER_ID MATCHES "^(Clang|AppleClang)$")
  add_compile_options(-ffp-contract=off -fno-fast-math ${TAVRILON_GNU_WARNINGS})
  # Clang reports the deprecated std::get_temporary_buffer that libstdc++ 12's
  # own std::stable_sort calls, at every stable_sort in the tree. Only where
  # that happens is the warning turned off.
  include(CheckCXXSourceCompiles)
  set(CMAKE_REQUIRED_FLAGS "-Werror")
  check_cxx_source_compiles([[
    #include <algorithm>
    #include <vector>
    int main() { std::vector<int> v{2, 1}; std::stable_sort(v.begin(), v.end()); return v[0]; }
  ]] TAVRILON_STABLE_SORT_WITHOUT_WARNINGS)
  unset(CMAKE_REQUIRED_FLAGS)
  if(NOT TAVRILON_STABLE_SORT_WITHOUT_WARNINGS)
    add_compile_options(-Wno-deprecated-declarations)
  endif()
else()
  message(WARNING "tavrilon: no compile options known for the ${CMAKE_CXX_COMPILER_ID} compiler; "
                  "make sure it does not contract a*b+c into fused multiply-adds, or results will differ")
endif()

if(TAVRILON_WERROR)
  if(CMAKE_CXX_COMPILER_ID MATCHES "^(GNU|Clang|AppleClang)$")
    add_compile_options(-Werror)
  elseif(MSVC)
    add_compile_options(/WX)
  endif()
endif()

if(TAVRILON_SANITIZE)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "^(GNU|Clang|AppleClang)$")
    message(FATAL_ERROR "tavrilon: TAVRILON_SANITIZE needs GCC or Clang")
  endif()
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
