#include "platform/SystemFolders.h"
