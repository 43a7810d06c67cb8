add_library(velmora_swfwriter STATIC SwfWriter.h SwfWriter.cpp)
target_include_directories(velmora_swfwriter PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(velmora_swfwriter PUBLIC Qt6::Gui ZLIB::ZLIB LibLZMA::LibLZMA)


velmora_add_test(tst_swfmovie SOURCES tst_swfmovie.cpp EngineTestUtil.h LIBS velmora_player velmora_swfwriter)
target_compile_definitions(tst_swfmovie PRIVATE VELMORA_CORPUS_DIR="${VELMORA_CORPUS_DIR}")
velmora_add_test(tst_swfrender SOURCES tst_swfrender.cpp EngineTestUtil.h LIBS velmora_player velmora_swfwriter)
velmora_add_test(tst_swftimeline SOURCES tst_swftimeline.cpp EngineTestUtil.h LIBS velmora_player velmora_swfwriter)
