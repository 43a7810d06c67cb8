target_sources(reelbox_lib PRIVATE MainForm.h MainForm.cpp)
