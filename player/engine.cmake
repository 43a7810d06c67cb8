target_sources(velmora_player PRIVATE SwfPlayer.h SwfPlayer.cpp)
