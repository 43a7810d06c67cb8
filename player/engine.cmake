target_sources(velmora_player PRIVATE
  SwfFormat.h
  SwfPlayer.h SwfPlayer.cpp
  SwfReader.h SwfReader.cpp
  SwfShape.h SwfShape.cpp
  SwfText.h SwfText.cpp
  SwfMovie.h SwfMovie.cpp
  SwfActions.h SwfActions.cpp
  SwfStage.h SwfStage.cpp
  SwfPaint.h SwfPaint.cpp
  SwfRender.h SwfRender.cpp
)
