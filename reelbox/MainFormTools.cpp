// The File menu's Open and Favorites, full screen, capture and wallpaper, the file association, the Help
// menu and the Tools menu.
#include "reelbox/MainForm.h"
