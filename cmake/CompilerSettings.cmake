# One interface target carries the language standard, the warnings and the strict Qt defines.
add_library(pagora_compile_options INTERFACE)
target_compile_features(pagora_compile_options INTERFACE cxx_std_20)
target_compile_options(pagora_compile_options INTERFACE -Wall -Wextra -Wpedantic -Wshadow=local
                                                        -Wnon-virtual-dtor -Wcast-align -Wformat=2)
if(PAGORA_WERROR)
  target_compile_options(pagora_compile_options INTERFACE -Werror)
endif()
target_compile_definitions(pagora_compile_options INTERFACE
  QT_NO_CAST_FROM_ASCII
  QT_NO_CAST_TO_ASCII
  QT_NO_CAST_FROM_BYTEARRAY
  QT_NO_CONTEXTLESS_CONNECT
  QT_NO_URL_CAST_FROM_STRING
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  QT_NO_FOREACH
  QT_NO_KEYWORDS
  QT_STRICT_ITERATORS
  QT_USE_QSTRINGBUILDER)

if(PAGORA_SANITIZE)
  set(_pagora_sanitize_flags -fsanitize=address,undefined -fno-sanitize-recover=undefined
                             -fno-omit-frame-pointer)
  target_compile_options(pagora_compile_options INTERFACE ${_pagora_sanitize_flags})
  target_link_options(pagora_compile_options INTERFACE ${_pagora_sanitize_flags})
endif()
