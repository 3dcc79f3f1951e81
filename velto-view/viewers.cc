#include "viewer.h"
const Viewer *viewers[] = { NULL };
