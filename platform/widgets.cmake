target_sources(velmora_platform PRIVATE widgets/TImage.h widgets/TImage.cpp)
