target_sources(velmora_player PRIVATE SwfBitmaps.h SwfBitmaps.cpp)
