target_sources(reelbox_lib PRIVATE general.h general.cpp flash.h flash.cpp)
