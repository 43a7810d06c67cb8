#include "reelbox/MainForm.h"
#include "reelbox/MovieList.h"

void TForm1::TreeDirectoryChange() {}

void TForm1::ResetToNoMovie() {}

void TForm1::FillMovieList() {}

void TForm1::ApplySavedViewStyle() {}

void TForm1::lvwClick() {}
