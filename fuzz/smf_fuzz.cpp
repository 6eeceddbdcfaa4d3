// The Standard MIDI File parser: read, written and read again.
#include <cstdio>
#include <cstdlib>

#include "fuzz/fuzz_support.h"
#include "platform/midi/smf.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  SmfFile file;
  if (ReadSmf(fuzz::Bytes(data, size), file) != SmfError::None) return 0;
  const std::vector<BYTE> written = WriteSmf(file);
  SmfFile again;
  if (ReadSmf(written, again) != SmfError::None) {
    std::fprintf(stderr, "a written MIDI file does not read back\n");
    std::abort();
  }
  return 0;
}
