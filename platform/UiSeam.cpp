#include "platform/UiSeam.h"
