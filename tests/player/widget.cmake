velmora_add_test(tst_flashwidget SOURCES tst_flashwidget.cpp LIBS velmora_player velmora_swfwriter Qt6::Network)
target_compile_definitions(tst_flashwidget PRIVATE VELMORA_CORPUS_DIR="${VELMORA_CORPUS_DIR}")
