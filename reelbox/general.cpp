#include "reelbox/general.h"
