# The firmware side of the converter manager: the Intel HEX loader and the download
# engine the main window delegates to. The window's own sources need nothing from here
# beyond linking the library.
add_library(pellix_firmware STATIC
  ${CMAKE_CURRENT_LIST_DIR}/IntelHex.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FirmwareDownload.cpp
)
target_include_directories(pellix_firmware PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(pellix_firmware PUBLIC platform_core)
if(TARGET comm)
  target_link_libraries(pellix_firmware PUBLIC comm)
endif()
set(PELLIX_DOWNLOAD_SOURCES "")
