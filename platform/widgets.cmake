target_sources(velmora_platform PRIVATE
  widgets/TImage.h widgets/TImage.cpp
  widgets/Panel.h widgets/Panel.cpp
  widgets/TrackBar.h widgets/TrackBar.cpp
  widgets/ImageList.h widgets/ImageList.cpp
  widgets/ShellTree.h widgets/ShellTree.cpp
  widgets/ListView.h widgets/ListView.cpp
)
