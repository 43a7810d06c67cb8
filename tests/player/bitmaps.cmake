velmora_add_test(tst_bitmaps SOURCES tst_bitmaps.cpp LIBS velmora_player ZLIB::ZLIB)
