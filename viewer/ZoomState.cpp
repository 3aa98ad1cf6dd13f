/*
 * Defines one mutable string shared program-wide, which starts as "MIN".
 */
#include "viewer/ZoomState.h"

std::string ZoomState = "MIN";
