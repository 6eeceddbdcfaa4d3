#pragma once
// Font request values the symbols' own fonts ask for.
#include "platform/core/types.h"

constexpr BYTE OUT_STRING_PRECIS = 1;
constexpr BYTE CLIP_CHARACTER_PRECIS = 1;
