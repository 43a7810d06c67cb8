add_library(velmora_moviebytes STATIC MovieBytes.h MovieBytes.cpp)
target_include_directories(velmora_moviebytes PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(velmora_moviebytes PUBLIC Qt6::Core Qt6::Gui)

set(VELMORA_CORPUS_DIR "/work/shared/corpus" CACHE PATH "Folder of the real movies some tests play")
velmora_add_test(tst_flashwidget SOURCES tst_flashwidget.cpp LIBS velmora_player velmora_moviebytes Qt6::Network)
target_compile_definitions(tst_flashwidget PRIVATE VELMORA_CORPUS_DIR="${VELMORA_CORPUS_DIR}")
