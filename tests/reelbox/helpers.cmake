
velmora_add_test(tst_moviefiles SOURCES tst_moviefiles.cpp data/gifs.qrc LIBS reelbox_lib)
target_compile_definitions(tst_moviefiles PRIVATE VELMORA_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data")

velmora_add_test(tst_containers SOURCES tst_containers.cpp LIBS reelbox_lib)
target_compile_definitions(tst_containers PRIVATE
  VELMORA_CORPUS_DIR="${VELMORA_CORPUS_DIR}"
  VELMORA_PROJECTOR_EXE="$<TARGET_FILE:projector>"
  VELMORA_SCREENSAVER_EXE="$<TARGET_FILE:screensaver>"
  VELMORA_INSTALLER_EXE="$<TARGET_FILE:drapeset>")
