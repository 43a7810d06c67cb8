target_sources(velmora_player PRIVATE TShockwaveFlash.h TShockwaveFlash.cpp)
