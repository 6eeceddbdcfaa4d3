#pragma once
// What the harnesses share: the fuzzer's input as bytes, a scratch folder for readers that
// take a path, and what a user does next with a song that was read: draw it, compile it,
// save it and read the saved bytes again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CQVX20Doc;

namespace fuzz {
std::vector<std::uint8_t> Bytes(const std::uint8_t* data, std::size_t size);
// A file of this process's scratch folder holding the bytes; the same name is reused.
std::string WriteScratchFile(const std::string& name, const std::uint8_t* data, std::size_t size);
// The offscreen platform and a settings file of the scratch folder, once per process.
void SetUpProcess();
// Lays the song out, draws its first pages and bars, compiles it for playing and for export, saves it
// and reads the saved bytes back; a save that does not read back, or reads back to other
// bytes, aborts.
void ExerciseSong(CQVX20Doc& doc);
// The song's bytes as saving writes them.
std::vector<std::uint8_t> SaveSong(CQVX20Doc& doc);
}  // namespace fuzz
