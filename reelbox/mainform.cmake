target_sources(reelbox_lib PRIVATE
  MainForm.h MainForm.cpp
  Program.h Program.cpp
  gif/buttons.qrc
)
