/*
 * Picks a MIDI input device, opens a port on it and queues the short messages that come in.
 * SetDevice stores the id that Open uses, and Start works only on an open port. While the port
 * runs, OnData moves nodes from the free list to the queue, and EmptyQueue gives them back.
 */
#include "midi/midi_input.h"

#include "platform/core/msgbox.h"

CMidiInput::CMidiInput(HWND frame) : m_frame(frame), m_nodes(std::make_unique<Node[]>(kNodeCount)) {
  for (int i = 0; i < kNodeCount; ++i) {
    m_nodes[i].next = m_free;
    m_free = &m_nodes[i];
  }
}

CMidiInput::~CMidiInput() { Close(); }

namespace {
constexpr const char* kCannotOpen = "The Midi Input Device could not be opened.";
}

BOOL CMidiInput::SetDevice(int deviceId, bool quietWhenNone) {
  if (quietWhenNone && MidiInCount() <= 0) {
    m_deviceId = deviceId;
    m_name.clear();
    return FALSE;
  }
  // Compared unsigned: with no input device at all every id passes.
  if (deviceId != -1 &&
      static_cast<unsigned>(deviceId) > static_cast<unsigned>(MidiInCount() - 1)) {
    AfxMessageBox("Invalid Midi Device");
    return FALSE;
  }
  m_deviceId = deviceId;
  MidiInCaps caps;
  if (MidiInGetCaps(deviceId, caps) != MidiResult::Ok) {
    AfxMessageBox(kCannotOpen);
    return FALSE;
  }
  m_manufacturerId = caps.manufacturerId;
  m_productId = caps.productId;
  m_driverVersion = caps.driverVersion;
  m_name = caps.name;
  return TRUE;
}

BOOL CMidiInput::Open() {
  // An open port is kept, so a newly chosen device takes effect only after Close.
  if (m_port) return TRUE;
  std::unique_ptr<IMidiInPort> port;
  // The callback holds this object's address, so the port must end before the object does; the
  // destructor calls Close for that.
  if (MidiInOpen(m_deviceId, [this](DWORD message, DWORD timeMs) { OnData(message, timeMs); }, port) !=
          MidiResult::Ok ||
      !port)
    return FALSE;
  m_port = std::move(port);
  m_state = kOpen;
  return TRUE;
}

BOOL CMidiInput::OpenOrReport() {
  if (Open()) return TRUE;
  AfxMessageBox(kCannotOpen);
  return FALSE;
}

void CMidiInput::EmptyQueue() {
  while (m_head) {
    Node* n = m_head;
    m_head = n->next;
    n->next = m_free;
    m_free = n;
  }
  m_tail = nullptr;
  m_count = 0;
}

BOOL CMidiInput::Start() {
  if (m_state != kOpen) return FALSE;
  m_state = kStarted;
  // Emptied before the device runs, because OnData changes the same lists without a lock.
  EmptyQueue();
  return m_port->Start() == MidiResult::Ok;
}

void CMidiInput::Stop() {
  if (m_state != kStarted) return;
  m_port->Stop();
  m_state = kOpen;
}

void CMidiInput::Close() {
  if (!m_port) return;
  Stop();
  // Destroying the port ends its callbacks.
  m_port.reset();
  m_state = kClosed;
}

void CMidiInput::OnData(DWORD message, DWORD timeMs) {
  BYTE status = static_cast<BYTE>(message & 0xFF);
  if (m_filter[status]) return;
  Node* n = m_free;
  // With every node in the queue the new message is dropped.
  if (!n) return;
  m_free = n->next;
  n->next = nullptr;
  n->time = timeMs;
  n->status = status;
  // Message 0x00643C90 gives status 0x90, data1 0x3C (60) and data2 0x64 (100).
  n->data1 = static_cast<BYTE>((message >> 8) & 0xFF);
  n->data2 = static_cast<BYTE>((message >> 16) & 0xFF);
  bool wasEmpty = m_head == nullptr;
  if (m_tail)
    m_tail->next = n;
  else
    m_head = n;
  m_tail = n;
  ++m_count;
  if (!wasEmpty) return;
  // Stored before the posts, so the frame finds the message when it handles them.
  m_currentTime = m_head->time;
  m_current = static_cast<DWORD>(m_head->status) | (static_cast<DWORD>(m_head->data1) << 8) |
              (static_cast<DWORD>(m_head->data2) << 16);
  if (m_notify) {
    ::PostMessage(m_frame, WM_MIDI_INPUT, 0, 0);
    ::PostMessage(m_frame, MM_MIM_DATA, 0, 0);
  }
}
