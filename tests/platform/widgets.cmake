velmora_add_test(tst_widgets SOURCES tst_widgets.cpp LIBS velmora_platform)
