#include "reelbox/flash.h"

QString LastDownloadFolder;
