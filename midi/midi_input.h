#pragma once
// The MIDI input object the song's Record command uses. Incoming short messages go into a
// first-in first-out queue of nodes made at construction; a message arriving in an empty
// queue is announced to the frame with WM_MIDI_INPUT.
#include <array>
#include <atomic>
#include <memory>

#include "platform/core/bytestring.h"
#include "platform/core/messages.h"
#include "platform/core/types.h"
#include "platform/midi/midi_device.h"

constexpr UINT WM_MIDI_INPUT = 0x5F8;
// Posted after WM_MIDI_INPUT; the frame has no handler for it.
constexpr UINT MM_MIM_DATA = 0x3C3;

class CMidiInput {
public:
  static constexpr int kNodeCount = 1024;
  enum State : short { kClosed = 0, kOpen = 1, kStarted = 2 };

  // frame receives WM_MIDI_INPUT.
  explicit CMidiInput(HWND frame);
  ~CMidiInput();
  CMidiInput(const CMidiInput&) = delete;
  CMidiInput& operator=(const CMidiInput&) = delete;

  // Chooses the device and reads its capabilities; errors are shown. With quietWhenNone and
  // no input port on the system the device is chosen without a word (FALSE): most users have
  // no MIDI keyboard, and OpenOrReport tells them when something needs one.
  BOOL SetDevice(int deviceId, bool quietWhenNone = false);
  int GetDevice() const { return m_deviceId; }
  CString GetDeviceName() const { return m_name; }
  WORD GetManufacturerId() const { return m_manufacturerId; }
  WORD GetProductId() const { return m_productId; }
  DWORD GetDriverVersion() const { return m_driverVersion; }
  void SetNotify(int flag) { m_notify = flag; }

  // Open and Start report nothing; the input then stays closed or unstarted.
  BOOL Open();
  // Open for a command that needs input: a failure shows the device message.
  BOOL OpenOrReport();
  // Empties the queue and starts the device; nothing when closed or already started.
  BOOL Start();
  void Stop();
  void Close();
  bool IsOpen() const { return m_state != kClosed; }
  State GetState() const { return m_state; }
  HWND GetFrame() const { return m_frame; }

  // The queue, for the user-interface thread while the device is not started.
  int GetQueueCount() const { return m_count.load(); }
  // The message at the head of the queue when it last arrived in an empty queue.
  DWORD GetCurrentMessage() const { return m_current.load(); }
  DWORD GetCurrentTime() const { return m_currentTime.load(); }

private:
  struct Node {
    Node* next = nullptr;
    DWORD time = 0;
    WORD status = 0;
    BYTE data1 = 0;
    BYTE data2 = 0;
  };
  void OnData(DWORD message, DWORD timeMs);
  void EmptyQueue();

  HWND m_frame;
  std::unique_ptr<Node[]> m_nodes;
  Node* m_head = nullptr;
  Node* m_tail = nullptr;
  Node* m_free = nullptr;
  std::atomic<int> m_count{0};
  std::array<BYTE, 256> m_filter{};
  std::unique_ptr<IMidiInPort> m_port;
  int m_deviceId = 0;
  WORD m_manufacturerId = 0;
  WORD m_productId = 0;
  DWORD m_driverVersion = 0;
  CString m_name;
  std::atomic<DWORD> m_current{0};
  std::atomic<DWORD> m_currentTime{0};
  std::atomic<int> m_notify{1};
  State m_state = kClosed;
};
