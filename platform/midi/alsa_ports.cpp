/*
 * Forwards each ALSA port call to a function table from a module loaded at run time. Module()
 * checks the sequencer's device file on every call but tries the load only once; without a table,
 * counts are 0 and the other calls return NoDriver.
 */
#include "platform/midi/alsa_ports.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/core/clock.h"
#include "platform/midi/alsa_module.h"

namespace {

std::string ProgramFolder() {
  char path[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return {};
  // readlink adds no terminating zero, so the length comes from n.
  std::string exe(path, static_cast<std::size_t>(n));
  // Keeps the slash: "/opt/app/prog" gives "/opt/app/".
  return exe.substr(0, exe.find_last_of('/') + 1);
}

const AlsaModuleApi* LoadModule() {
  std::vector<std::string> candidates = {ProgramFolder() + kAlsaModuleName};
#ifdef QVX_ALSA_MIDI_MODULE
  candidates.emplace_back(QVX_ALSA_MIDI_MODULE);
#endif
  for (const std::string& path : candidates) {
    if (access(path.c_str(), R_OK) != 0) continue;
    // NODELETE keeps the module mapped, so the table and the ports' code stay valid for the rest
    // of the run.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!module) continue;
    if (auto entry = reinterpret_cast<AlsaModuleEntry>(dlsym(module, kAlsaModuleEntry)))
      return entry(&timeGetTime);
  }
  return nullptr;
}

// The module, loaded the first time the sequencer is there to be asked; nullptr without
// a sequencer (or without the module), which reads as no ALSA at all.
const AlsaModuleApi* Module() {
  if (access("/dev/snd/seq", R_OK | W_OK) != 0) return nullptr;
  // Initialised once, even with several threads calling; a failed load is remembered as nullptr
  // and not retried.
  static const AlsaModuleApi* api = LoadModule();
  return api;
}

}  // namespace

int AlsaOutputCount() { return Module() ? Module()->outputCount() : 0; }
int AlsaInputCount() { return Module() ? Module()->inputCount() : 0; }

MidiResult AlsaOutputCaps(int index, MidiOutCaps& caps) {
  return Module() ? Module()->outputCaps(index, caps) : MidiResult::NoDriver;
}

MidiResult AlsaInputCaps(int index, MidiInCaps& caps) {
  return Module() ? Module()->inputCaps(index, caps) : MidiResult::NoDriver;
}

MidiResult AlsaOpenOutput(int index, std::unique_ptr<IMidiOutPort>& port) {
  return Module() ? Module()->openOutput(index, port) : MidiResult::NoDriver;
}

MidiResult AlsaOpenInput(int index, MidiInCallback callback, std::unique_ptr<IMidiInPort>& port) {
  return Module() ? Module()->openInput(index, std::move(callback), port) : MidiResult::NoDriver;
}
