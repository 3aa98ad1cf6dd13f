/*
 * Defines the one shared fit setting, "MIN" until something assigns it.
 */
#include "viewer/packages/ZoomState.h"

namespace viewer {

std::string ZoomState = "MIN";

}  // namespace viewer
