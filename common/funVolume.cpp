#include "common/funVolume.h"
