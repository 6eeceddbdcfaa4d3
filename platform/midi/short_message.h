#pragma once
// A packed short MIDI message: status in the low byte, then data 1, then data 2.
#include "platform/core/types.h"

struct ShortMessage {
  BYTE status = 0;
  BYTE data1 = 0;
  BYTE data2 = 0;

  static constexpr ShortMessage Unpack(DWORD packed) {
    return {static_cast<BYTE>(packed & 0xFF), static_cast<BYTE>((packed >> 8) & 0xFF),
            static_cast<BYTE>((packed >> 16) & 0xFF)};
  }
  constexpr DWORD Pack() const {
    return static_cast<DWORD>(status) | (static_cast<DWORD>(data1) << 8) |
           (static_cast<DWORD>(data2) << 16);
  }
  constexpr int Channel() const { return status & 0x0F; }
  constexpr int Kind() const { return status & 0xF0; }
  // Bytes on the wire, status included; 0 for what no short message can carry (a data
  // byte as status, system exclusive, undefined system codes, system reset).
  constexpr int Length() const {
    if (status < 0x80) return 0;
    switch (status & 0xF0) {
      case 0xC0:
      case 0xD0: return 2;
      case 0xF0: break;
      default: return 3;
    }
    switch (status) {
      case 0xF1:
      case 0xF3: return 2;
      case 0xF2: return 3;
      case 0xF6:
      case 0xF8:
      case 0xFA:
      case 0xFB:
      case 0xFC:
      case 0xFE: return 1;
      default: return 0;
    }
  }
};
