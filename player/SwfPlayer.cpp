#include "player/SwfPlayer.h"
// placeholder until the engine lands
