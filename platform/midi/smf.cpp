/*
 * Converts between the bytes of a Standard MIDI File and SmfFile values. ReadSmf checks the
 * header, walks the chunks and hands each track chunk to ReadTrack; it builds a local result and
 * moves it to the caller on success, so an error leaves the caller's file as it was. WriteSmf
 * writes the header and has WriteTrack build each body before its chunk head, which must state the
 * length. Both sides follow the same running-status rule, where a channel event omits a status
 * equal to the previous one, and must change together.
 */
#include "platform/midi/smf.h"

#include <algorithm>

#include "platform/core/file.h"
#include "platform/midi/short_message.h"

// The payload is a 24-bit number, high byte first: 07 A1 20 gives 500000, which is 120 quarters a
// minute.
DWORD SmfEvent::Tempo() const {
  if (!IsMeta(kTempoType) || payload.size() < 3) return 0;
  return (static_cast<DWORD>(payload[0]) << 16) | (static_cast<DWORD>(payload[1]) << 8) |
         payload[2];
}

SmfEvent SmfEvent::Channel(DWORD delta, BYTE status, BYTE data1, BYTE data2) {
  SmfEvent e;
  e.delta = delta;
  e.status = status;
  e.data1 = data1;
  e.data2 = data2;
  return e;
}

SmfEvent SmfEvent::Meta(DWORD delta, BYTE type, std::vector<BYTE> payload) {
  SmfEvent e;
  e.delta = delta;
  e.status = kMeta;
  e.data1 = type;
  e.payload = std::move(payload);
  return e;
}

SmfEvent SmfEvent::MakeTempo(DWORD delta, DWORD us) {
  return Meta(delta, kTempoType,
              {static_cast<BYTE>((us >> 16) & 0xFF), static_cast<BYTE>((us >> 8) & 0xFF),
               static_cast<BYTE>(us & 0xFF)});
}

// Collects 7-bit groups from the low end, then writes them in reverse with the top bit set on all
// but the last. 200 splits into 0x48 and 0x01 and comes out as 81 48. The do loop makes 0 one zero
// byte, and the mask limits the value to four groups.
void AppendVarLen(std::vector<BYTE>& out, DWORD value) {
  value &= 0x0FFFFFFF;
  BYTE groups[4];
  int n = 0;
  do {
    groups[n++] = static_cast<BYTE>(value & 0x7F);
    value >>= 7;
  } while (value && n < 4);
  while (n-- > 0) out.push_back(static_cast<BYTE>(groups[n] | (n ? 0x80 : 0)));
}

// 81 48 gives 1, then (1 << 7) | 0x48 = 200. A fourth byte that still has its top bit set is an
// error. After false, pos has moved and value may be partial, so the caller has to give up.
bool ReadVarLen(const std::vector<BYTE>& data, std::size_t& pos, std::size_t end, DWORD& value) {
  value = 0;
  for (int i = 0; i < 4; ++i) {
    if (pos >= end) return false;
    const BYTE b = data[pos++];
    value = (value << 7) | (b & 0x7F);
    if (!(b & 0x80)) return true;
  }
  return false;
}

namespace {

// The caller must have checked that four bytes exist at p. The casts come before the shifts
// because a byte of 0x80 or more shifted by 24 does not fit a signed int.
DWORD Be32(const std::vector<BYTE>& d, std::size_t p) {
  return (static_cast<DWORD>(d[p]) << 24) | (static_cast<DWORD>(d[p + 1]) << 16) |
         (static_cast<DWORD>(d[p + 2]) << 8) | d[p + 3];
}
WORD Be16(const std::vector<BYTE>& d, std::size_t p) {
  return static_cast<WORD>((d[p] << 8) | d[p + 1]);
}
void PutBe32(std::vector<BYTE>& out, DWORD v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<BYTE>((v >> s) & 0xFF));
}
void PutBe16(std::vector<BYTE>& out, WORD v) {
  out.push_back(static_cast<BYTE>(v >> 8));
  out.push_back(static_cast<BYTE>(v & 0xFF));
}
bool IsChunk(const std::vector<BYTE>& d, std::size_t p, const char* id) {
  return d[p] == id[0] && d[p + 1] == id[1] && d[p + 2] == id[2] && d[p + 3] == id[3];
}

// Here end is the end of the chunk, not of the data, so a damaged event cannot take bytes from the
// next chunk.
SmfError ReadTrack(const std::vector<BYTE>& d, std::size_t pos, std::size_t end, SmfTrack& track) {
  BYTE running = 0;
  while (pos < end) {
    SmfEvent e;
    if (!ReadVarLen(d, pos, end, e.delta)) return SmfError::Truncated;
    if (pos >= end) return SmfError::Truncated;
    BYTE status = d[pos];
    if (status & 0x80) {
      ++pos;
    } else if (running) {
      status = running;  // running status: the byte is data 1
    } else {
      return SmfError::BadEvent;
    }
    e.status = status;
    if (status == SmfEvent::kMeta || status == SmfEvent::kSysEx ||
        status == SmfEvent::kSysExEscape) {
      if (status == SmfEvent::kMeta) {
        if (pos >= end) return SmfError::Truncated;
        e.data1 = d[pos++];
      } else {
        // System-exclusive events cancel running status, while meta events leave it in force.
        // WriteTrack does the same; if one side differed, an omitted status would be read back
        // wrongly.
        running = 0;
      }
      DWORD length = 0;
      if (!ReadVarLen(d, pos, end, length)) return SmfError::Truncated;
      // pos is at most end here, so the subtraction cannot wrap, whereas pos + length might where
      // size_t has 32 bits.
      if (length > end - pos) return SmfError::Truncated;
      e.payload.assign(d.begin() + static_cast<std::ptrdiff_t>(pos),
                       d.begin() + static_cast<std::ptrdiff_t>(pos + length));
      pos += length;
      // Ends the track even when bytes remain in the chunk; ReadSmf steps over them by the chunk
      // length. The delta of the end event is not kept.
      if (e.IsMeta(SmfEvent::kEndOfTrackType)) return SmfError::None;
      track.events.push_back(std::move(e));
      continue;
    }
    if (status >= 0xF0) return SmfError::BadEvent;
    running = status;
    // Status is now 0x80 to 0xEF, so this is 1 or 2: a program change 0xC0 takes one data byte, a
    // note on 0x90 two. With one, data2 stays 0 and the check for stray top bits still holds.
    const int dataBytes = ShortMessage{status, 0, 0}.Length() - 1;
    if (end - pos < static_cast<std::size_t>(dataBytes)) return SmfError::Truncated;
    e.data1 = d[pos++];
    if (dataBytes == 2) e.data2 = d[pos++];
    if ((e.data1 | e.data2) & 0x80) return SmfError::BadEvent;
    track.events.push_back(std::move(e));
  }
  return SmfError::None;  // a track without its end event ends with its chunk
}

void WriteTrack(const SmfTrack& track, std::vector<BYTE>& out) {
  std::vector<BYTE> body;
  BYTE running = 0;
  for (const SmfEvent& e : track.events) {
    // Written before the kind of event is looked at, so an event replaced below still passes its
    // time on.
    AppendVarLen(body, e.delta);
    if (e.status == SmfEvent::kMeta || e.status == SmfEvent::kSysEx ||
        e.status == SmfEvent::kSysExEscape) {
      body.push_back(e.status);
      if (e.status == SmfEvent::kMeta) body.push_back(e.data1 & 0x7F);
      else running = 0;
      AppendVarLen(body, static_cast<DWORD>(e.payload.size()));
      body.insert(body.end(), e.payload.begin(), e.payload.end());
      continue;
    }
    const int length = ShortMessage{e.status, 0, 0}.Length();
    if (e.status < 0x80 || e.status >= 0xF0 || length == 0) {
      // Not a channel event: keep its time for the events after it.
      body.push_back(SmfEvent::kMeta);
      body.push_back(0x01);  // an empty text event
      body.push_back(0);
      continue;
    }
    // Two note ons in a row on channel 0 write 0x90 once; the second starts directly with its key
    // number.
    if (e.status != running) body.push_back(e.status);
    running = e.status;
    body.push_back(e.data1 & 0x7F);
    if (length == 3) body.push_back(e.data2 & 0x7F);
  }
  // For a track without events these four bytes are the whole body, making a chunk of 12 bytes
  // with its head.
  body.insert(body.end(), {0x00, SmfEvent::kMeta, SmfEvent::kEndOfTrackType, 0x00});
  out.insert(out.end(), {'M', 'T', 'r', 'k'});
  PutBe32(out, static_cast<DWORD>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
}

}  // namespace

SmfError ReadSmf(const std::vector<BYTE>& d, SmfFile& file) {
  // 14 is the 8-byte chunk head plus the three 16-bit fields, so the fixed reads below stay in
  // bounds and d.size() - 8 cannot wrap.
  if (d.size() < 14 || !IsChunk(d, 0, "MThd")) return SmfError::NotMidi;
  const DWORD headerLength = Be32(d, 4);
  if (headerLength < 6) return SmfError::BadHeader;
  if (headerLength > d.size() - 8) return SmfError::Truncated;
  SmfFile result;
  result.format = Be16(d, 8);
  const WORD trackCount = Be16(d, 10);
  result.division = Be16(d, 12);
  if (result.format > 2 || trackCount == 0 || result.division == 0 || (result.division & 0x8000))
    return SmfError::BadHeader;

  // Uses the stated length, so a header longer than 6 bytes has its extra bytes skipped.
  std::size_t pos = 8 + headerLength;
  // Stops at the announced number of tracks, so whatever follows the last one is ignored. Chunks
  // of other kinds do not count towards it.
  while (result.tracks.size() < trackCount && pos < d.size()) {
    if (d.size() - pos < 8) return SmfError::Truncated;
    const DWORD length = Be32(d, pos + 4);
    const bool isTrack = IsChunk(d, pos, "MTrk");
    pos += 8;
    if (length > d.size() - pos) return SmfError::Truncated;
    if (isTrack) {
      SmfTrack track;
      if (SmfError err = ReadTrack(d, pos, pos + length, track); err != SmfError::None) return err;
      result.tracks.push_back(std::move(track));
    }
    pos += length;  // other chunks are skipped
  }
  if (result.tracks.size() < trackCount) return SmfError::Truncated;
  file = std::move(result);
  return SmfError::None;
}

SmfError ReadSmfFile(const std::string& path, SmfFile& file) {
  std::vector<BYTE> bytes;
  try {
    bytes = ReadFileBytes(path);
  } catch (const std::exception&) {
    return SmfError::CannotOpen;
  }
  return ReadSmf(bytes, file);
}

std::vector<BYTE> WriteSmf(const SmfFile& file) {
  std::vector<BYTE> out{'M', 'T', 'h', 'd', 0, 0, 0, 6};
  // ReadSmf rejects a track count of 0, so a file without tracks is written with one empty track.
  // The upper limit comes from the 16-bit count field.
  std::size_t trackCount = file.format == 0 ? 1 : std::max<std::size_t>(1, file.tracks.size());
  trackCount = std::min<std::size_t>(trackCount, 0xFFFF);
  PutBe16(out, file.format);
  PutBe16(out, static_cast<WORD>(trackCount));
  PutBe16(out, file.division == 0 ? 120 : static_cast<WORD>(file.division & 0x7FFF));
  for (std::size_t i = 0; i < trackCount; ++i)
    WriteTrack(i < file.tracks.size() ? file.tracks[i] : SmfTrack{}, out);
  return out;
}

bool WriteSmfFile(const std::string& path, const SmfFile& file) {
  try {
    SafeSaveFile(path, WriteSmf(file));
    return true;
  } catch (const std::exception&) {
    return false;
  }
}
