#pragma once
// The device of a memory DC: it draws into the bitmap selected into the DC.
#include <memory>

#include "platform/gdi/dc.h"

std::unique_ptr<CDCDevice> CreateMemoryDevice(int dpi);
