#pragma once
// Standard MIDI Files (format 0, 1 and 2) as plain values: reading checks every length
// against the data, so a damaged file gives an error and never a huge allocation.
#include <string>
#include <vector>

#include "platform/core/types.h"

struct SmfEvent {
  static constexpr BYTE kMeta = 0xFF;
  static constexpr BYTE kSysEx = 0xF0;
  static constexpr BYTE kSysExEscape = 0xF7;
  static constexpr BYTE kTempoType = 0x51;
  static constexpr BYTE kEndOfTrackType = 0x2F;

  DWORD delta = 0;      // ticks since the previous event of its track
  BYTE status = 0;      // channel status 0x80-0xEF, kSysEx, kSysExEscape or kMeta
  BYTE data1 = 0;       // the meta type for kMeta
  BYTE data2 = 0;
  std::vector<BYTE> payload;  // bytes of meta and system-exclusive events

  bool IsMeta(BYTE type) const { return status == kMeta && data1 == type; }
  // Microseconds per quarter of a tempo event (0 for any other event).
  DWORD Tempo() const;
  static SmfEvent Channel(DWORD delta, BYTE status, BYTE data1, BYTE data2 = 0);
  static SmfEvent Meta(DWORD delta, BYTE type, std::vector<BYTE> payload);
  static SmfEvent MakeTempo(DWORD delta, DWORD microsecondsPerQuarter);
};

struct SmfTrack {
  std::vector<SmfEvent> events;  // without the end-of-track event
};

struct SmfFile {
  WORD format = 0;
  WORD division = 120;  // ticks per quarter note
  std::vector<SmfTrack> tracks;
};

enum class SmfError {
  None,
  NotMidi,        // no header chunk
  Truncated,      // a chunk or event runs past the end of the data
  BadHeader,      // unknown format, no tracks, or a division of 0 or in SMPTE frames
  BadEvent,       // a data byte with no running status, or a status no file may hold
  CannotOpen,     // the file could not be read
};

SmfError ReadSmf(const std::vector<BYTE>& bytes, SmfFile& file);
SmfError ReadSmfFile(const std::string& path, SmfFile& file);
// A format 0 file writes its first track only. Channel events use running status; each
// track ends with an end-of-track event.
std::vector<BYTE> WriteSmf(const SmfFile& file);
// Saves safely (the previous file stays when writing fails); false on failure.
bool WriteSmfFile(const std::string& path, const SmfFile& file);

// Variable-length quantities (at most four bytes, values up to 0x0FFFFFFF).
void AppendVarLen(std::vector<BYTE>& out, DWORD value);
// Reads at pos, which moves past it; false when the data end or the value is too long.
bool ReadVarLen(const std::vector<BYTE>& data, std::size_t& pos, std::size_t end, DWORD& value);
