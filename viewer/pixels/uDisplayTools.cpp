/*
 * Keeps one screen depth for the whole program; an instance holds what Initialization read,
 * despite later SetScreenDepth calls.
 */
#include "viewer/pixels/uDisplayTools.h"

namespace viewer {

namespace {
int32_t screenDepth = 32;
}

void TyxDisplayTools::SetScreenDepth(int32_t bitsPerPixel) { screenDepth = bitsPerPixel; }

int32_t TyxDisplayTools::GetScreenDepth() { return screenDepth; }

void TyxDisplayTools::Initialization() { FBitsPerPixel = screenDepth == 24 || screenDepth == 32 ? 24 : 8; }

}  // namespace viewer
