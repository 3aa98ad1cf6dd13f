#pragma once
// How the 2-D show port fits an image at first: "MAX" or "MIN". Set once at
// start from [ZoomList] "ZoomState" of "MaxCountVisibleRecords.ini".
#include <string>

namespace viewer {

extern std::string ZoomState;

}  // namespace viewer
