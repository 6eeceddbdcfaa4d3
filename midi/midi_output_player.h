/*
 * Adapts a CMidiOutput to the player interface, passing each call on to it.
 */
#pragma once
// The program's MIDI output as the song compiler plays through it.
#include "midi/midi_output.h"
#include "midi/qvx_midi.h"

class CMidiOutputPlayer : public IMidiPlayOutput {
public:
  explicit CMidiOutputPlayer(CMidiOutput& output) : m_output(output) {}
  // Overwrites the output's current message, which keeps these values afterwards.
  void SendShortMessage(BYTE status, BYTE data1, BYTE data2) override {
    m_output.SetStatus(status).SetData1(data1).SetData2(data2).Send();
  }
  void PlayCollection(CQVXMidiCollection& context) override { m_output.PlayCollection(context); }
  void Stop() override { m_output.Stop(); }
  void Reset() override { m_output.Reset(); }

private:
  // Not owned: the output must outlive this object.
  CMidiOutput& m_output;
};
