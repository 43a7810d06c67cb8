target_sources(reelbox_lib PRIVATE general.h general.cpp flash.h flash.cpp ExeFileResources.h ExeFileResources.cpp)

# The EXEFILE resources: the three programs exactly as built, bundled by rcc (uncompressed) and taken into
# the library with .incbin. Rebuilding any of the three programs rebuilds the bundle and its object.
set(_exefile_qrc ${CMAKE_CURRENT_BINARY_DIR}/exefile.qrc)
set(_exefile_rcc ${CMAKE_CURRENT_BINARY_DIR}/exefile.rcc)
file(GENERATE OUTPUT ${_exefile_qrc} CONTENT "<!DOCTYPE RCC><RCC version=\"1.0\">
<qresource prefix=\"/exefile\">
<file alias=\"FLASHPLAYER\">$<TARGET_FILE:projector></file>
<file alias=\"SCREENSAVER\">$<TARGET_FILE:screensaver></file>
<file alias=\"INSTALLER\">$<TARGET_FILE:drapeset></file>
</qresource>
</RCC>
")
add_custom_command(OUTPUT ${_exefile_rcc}
  COMMAND Qt6::rcc --binary --no-compress -o ${_exefile_rcc} ${_exefile_qrc}
  DEPENDS ${_exefile_qrc} projector screensaver drapeset
  COMMENT "Embedding the projector, screensaver and installer programs"
  VERBATIM)
set_source_files_properties(ExeFileResources.cpp PROPERTIES
  OBJECT_DEPENDS ${_exefile_rcc}
  COMPILE_DEFINITIONS "VELMORA_EXEFILE_RCC=\"${_exefile_rcc}\"")
target_sources(reelbox_lib PRIVATE ${_exefile_rcc})
