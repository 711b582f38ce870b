# Assembles the resources folder (share/pagora) in the build tree, in the shape an installation
# has, and installs it. Scripts and icons come from resources/; the Python runtime and the
# Tesseract program are links into the system's packages; fonts and language data are copied.

set(PAGORA_SYSTEM_TESSDATA_DIR /usr/share/tesseract-ocr/5/tessdata CACHE PATH
    "Folder of the system's Tesseract trained data")
set(PAGORA_SYSTEM_FONTS_DIR /usr/share/fonts/truetype CACHE PATH "Folder of the system's TrueType fonts")
set(PAGORA_BUNDLED_OCR_LANGUAGES deu eng fra spa ita)

file(MAKE_DIRECTORY ${PAGORA_RESOURCES_DIR}/PythonRuntime/runtime/bin
                    ${PAGORA_RESOURCES_DIR}/PythonRuntime/runtime/lib/python3
                    ${PAGORA_RESOURCES_DIR}/Tools/tesseract/bin
                    ${PAGORA_RESOURCES_DIR}/Tools/tesseract/tessdata
                    ${PAGORA_RESOURCES_DIR}/Fonts
                    ${PAGORA_RESOURCES_DIR}/Scripts)

# A prefix of links: with PYTHONHOME pointing here the interpreter finds the standard library
# and Debian's python3-docx and python3-odf (a virtual environment does not survive PYTHONHOME).
get_filename_component(_pagora_python_real ${PAGORA_SYSTEM_PYTHON} REALPATH)
file(CREATE_LINK ${_pagora_python_real} ${PAGORA_RESOURCES_DIR}/PythonRuntime/runtime/bin/python3 SYMBOLIC)
file(CREATE_LINK /usr/lib/python3.11 ${PAGORA_RESOURCES_DIR}/PythonRuntime/runtime/lib/python3.11 SYMBOLIC)
file(CREATE_LINK /usr/lib/python3/dist-packages
     ${PAGORA_RESOURCES_DIR}/PythonRuntime/runtime/lib/python3/dist-packages SYMBOLIC)

file(CREATE_LINK ${PAGORA_SYSTEM_TESSERACT} ${PAGORA_RESOURCES_DIR}/Tools/tesseract/bin/tesseract SYMBOLIC)
foreach(_lang IN LISTS PAGORA_BUNDLED_OCR_LANGUAGES)
  set(_data ${PAGORA_SYSTEM_TESSDATA_DIR}/${_lang}.traineddata)
  if(NOT EXISTS ${_data})
    message(FATAL_ERROR "${_data} is missing. Install the Debian package tesseract-ocr-${_lang}.")
  endif()
  file(COPY ${_data} DESTINATION ${PAGORA_RESOURCES_DIR}/Tools/tesseract/tessdata)
endforeach()

file(GLOB _pagora_fonts ${PAGORA_SYSTEM_FONTS_DIR}/manrope/Manrope-*.ttf
                        ${PAGORA_SYSTEM_FONTS_DIR}/jetbrains-mono/JetBrainsMono-*.ttf)
if(NOT _pagora_fonts)
  message(FATAL_ERROR "Manrope and JetBrains Mono were not found. Install the Debian packages "
                      "fonts-manrope and fonts-jetbrains-mono.")
endif()
# The interface's symbols are drawn from the Material Icons font.
set(_pagora_icon_font ${PAGORA_SYSTEM_FONTS_DIR}/material-design-icons-iconfont/MaterialIcons-Regular.ttf)
if(NOT EXISTS ${_pagora_icon_font})
  message(FATAL_ERROR "${_pagora_icon_font} is missing. Install the Debian package "
                      "fonts-material-design-icons-iconfont.")
endif()
file(COPY ${_pagora_fonts} ${_pagora_icon_font} DESTINATION ${PAGORA_RESOURCES_DIR}/Fonts)

# Scripts and icons are copied at every build so that edits show up without reconfiguring.
file(GLOB _pagora_resource_files CONFIGURE_DEPENDS
     ${PROJECT_SOURCE_DIR}/resources/Scripts/*.py
     ${PROJECT_SOURCE_DIR}/resources/*.png)
set(_pagora_resource_outputs)
foreach(_file IN LISTS _pagora_resource_files)
  file(RELATIVE_PATH _rel ${PROJECT_SOURCE_DIR}/resources ${_file})
  set(_out ${PAGORA_RESOURCES_DIR}/${_rel})
  add_custom_command(OUTPUT ${_out} COMMAND ${CMAKE_COMMAND} -E copy ${_file} ${_out}
                     DEPENDS ${_file} VERBATIM)
  list(APPEND _pagora_resource_outputs ${_out})
endforeach()
add_custom_target(pagora_resources ALL DEPENDS ${_pagora_resource_outputs})

install(DIRECTORY ${PAGORA_RESOURCES_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/pagora USE_SOURCE_PERMISSIONS)
