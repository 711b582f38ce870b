# Every dependency of Pagora is found here, each with its minimum version and the Debian
# package that provides it. scripts/install-deps.sh installs all of them.

function(pagora_require_found found what package)
  if(NOT ${found})
    message(FATAL_ERROR "${what} was not found. Install the Debian package ${package} "
                        "(scripts/install-deps.sh installs everything Pagora needs).")
  endif()
endfunction()

find_package(Qt6 6.4 COMPONENTS Core Gui Widgets Network Concurrent DBus Test Svg)
pagora_require_found(Qt6_FOUND "Qt 6.4" "qt6-base-dev (and qt6-svg-dev)")

find_package(QCoro6 0.8 COMPONENTS Core Network)
pagora_require_found(QCoro6_FOUND "QCoro 0.8" "qcoro-qt6-dev")

find_package(PkgConfig)
pagora_require_found(PKG_CONFIG_FOUND "pkg-config" "pkg-config")

# MuPDF: Debian ships only a static library whose pkg-config file names an older version and
# leaves out harfbuzz and freetype, so the full static link line is assembled here.
find_path(MUPDF_INCLUDE_DIR mupdf/fitz.h)
find_library(MUPDF_LIBRARY NAMES libmupdf.a mupdf)
find_library(MUPDF_THIRD_LIBRARY NAMES libmupdf-third.a mupdf-third)
pagora_require_found(MUPDF_INCLUDE_DIR "MuPDF headers" "libmupdf-dev")
pagora_require_found(MUPDF_LIBRARY "MuPDF" "libmupdf-dev")
pkg_check_modules(MUPDF_DEPS REQUIRED IMPORTED_TARGET
  harfbuzz freetype2 libopenjp2 libjpeg zlib libpng16 gumbo)
find_library(JBIG2DEC_LIBRARY jbig2dec)
pagora_require_found(JBIG2DEC_LIBRARY "jbig2dec" "libjbig2dec0-dev")
find_library(MUJS_LIBRARY mujs)
pagora_require_found(MUJS_LIBRARY "MuJS" "libmujs-dev")
add_library(pagora_mupdf INTERFACE)
target_include_directories(pagora_mupdf SYSTEM INTERFACE ${MUPDF_INCLUDE_DIR})
target_link_libraries(pagora_mupdf INTERFACE ${MUPDF_LIBRARY})
if(MUPDF_THIRD_LIBRARY)
  target_link_libraries(pagora_mupdf INTERFACE ${MUPDF_THIRD_LIBRARY})
endif()
target_link_libraries(pagora_mupdf INTERFACE ${MUJS_LIBRARY} ${JBIG2DEC_LIBRARY} PkgConfig::MUPDF_DEPS m)

pkg_check_modules(TESSERACT tesseract>=5.0 lept>=1.80 IMPORTED_TARGET)
pagora_require_found(TESSERACT_FOUND "Tesseract 5 and Leptonica" "libtesseract-dev")
# Tesseract's library runs its inner loops on OpenMP threads; the text recognizer switches them
# off through the OpenMP runtime.
find_package(OpenMP COMPONENTS CXX)
pagora_require_found(OpenMP_CXX_FOUND "OpenMP (libgomp)" "libgomp1")

pkg_check_modules(HUNSPELL hunspell>=1.7 IMPORTED_TARGET)
pagora_require_found(HUNSPELL_FOUND "Hunspell 1.7" "libhunspell-dev")

pkg_check_modules(LIBHEIF libheif>=1.13 IMPORTED_TARGET)
pagora_require_found(LIBHEIF_FOUND "libheif" "libheif-dev")

pkg_check_modules(LIBSECRET libsecret-1>=0.20 IMPORTED_TARGET)
pagora_require_found(LIBSECRET_FOUND "libsecret" "libsecret-1-dev")

# Programs the resources folder links to and the tests use.
find_program(PAGORA_SYSTEM_PYTHON NAMES python3.11 PATHS /usr/bin NO_DEFAULT_PATH)
pagora_require_found(PAGORA_SYSTEM_PYTHON "Python 3.11" "python3")
find_program(PAGORA_SYSTEM_TESSERACT tesseract PATHS /usr/bin NO_DEFAULT_PATH)
pagora_require_found(PAGORA_SYSTEM_TESSERACT "The tesseract program" "tesseract-ocr")
find_program(PAGORA_SOFFICE NAMES soffice libreoffice)
