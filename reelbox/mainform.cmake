target_sources(reelbox_lib PRIVATE
  MainForm.h MainForm.cpp MainFormLayout.cpp MainFormPlayer.cpp
  ReelboxSettings.h ReelboxSettings.cpp
  Program.h Program.cpp
  gif/buttons.qrc
)
