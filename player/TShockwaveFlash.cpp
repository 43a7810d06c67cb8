#include "player/TShockwaveFlash.h"
