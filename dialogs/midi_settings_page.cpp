/*
 * Lets the user pick the MIDI output device and finds a stored choice again in a later session. A
 * list row is the device number plus one, since row 0 is the mapper, device -1. Apply switches the
 * output through m_switchDevice, then stores number and name, which MatchMidiOutDevice compares
 * with the devices present.
 */
#include "dialogs/midi_settings_page.h"

#include "platform/core/profile.h"
#include "platform/midi/midi_device.h"
#include "platform/ui/dialog_controls.h"

namespace {
CString DeviceName(int device) {
  MidiOutCaps caps;
  if (MidiOutGetCaps(device, caps) != MidiResult::Ok) return {};
  return CString(caps.name);
}
}  // namespace

CMidiSettingsPage::CMidiSettingsPage() : CPropertyPage(IDD) {}

std::vector<CString> CMidiSettingsPage::DeviceEntries() {
  std::vector<CString> entries{kMapperEntry};
  const int count = MidiOutCount();
  for (int i = 0; i < count; ++i) {
    CString name = DeviceName(i);
    // A nameless device keeps its row, or the rows after it would no longer match their device
    // numbers.
    entries.push_back(name.empty() ? CString::Formatted("Device %d (no name)", i + 1) : name);
  }
  return entries;
}

BOOL CMidiSettingsPage::OnInitDialog() {
  QWidget* list = GetDlgItem(IDC_DEVICE_LIST);
  ResetContent(list);
  for (const CString& entry : DeviceEntries()) AddString(list, entry);
  // Device 2 selects row 3 if the list has at least four rows; otherwise nothing is selected and
  // m_device keeps its number.
  SetCurSel(list, m_device + 1 < GetCount(list) ? m_device + 1 : -1);
  OnControlChange(list, [this, list] {
    const int sel = GetCurSel(list);
    if (sel < 0) return;
    m_device = static_cast<short>(sel - 1);
    SetModified();
  });
  return CPropertyPage::OnInitDialog();
}

BOOL CMidiSettingsPage::OnApply() {
  if (IsModified()) {
    // The choice is stored even when the device does not open (the output has said why).
    if (m_switchDevice) m_switchDevice(m_device);
    WriteProfileInt(kSection, kDeviceKey, m_device);
    WriteProfileString(kSection, kDeviceNameKey, m_device < 0 ? CString() : DeviceName(m_device));
  }
  return CPropertyPage::OnApply();
}

short MatchMidiOutDevice(short device, const CString& name) {
  if (device < 0 || name.empty() || DeviceName(device) == name) return device;
  const int count = MidiOutCount();
  // Of several devices with the same name, the lowest number wins.
  for (int i = 0; i < count; ++i)
    if (DeviceName(i) == name) return static_cast<short>(i);
  return device;
}
