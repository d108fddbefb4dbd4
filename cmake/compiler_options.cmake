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
