#pragma once
// The "Midi Settings" page of the options sheet: the output devices, the built-in
// synthesizer first; Apply switches the main frame's output and stores the choice.
#include <functional>
#include <vector>

#include "platform/ui/property_sheet.h"

class CMidiSettingsPage : public CPropertyPage {
public:
  static constexpr UINT IDD = 175;
  enum : UINT { IDC_DEVICE_LIST = 1047 };
  static constexpr const char* kMapperEntry = "<Midi Mapper>";
  static constexpr const char* kSection = "Settings";
  static constexpr const char* kDeviceKey = "Midi Device";
  // The port's name beside its number: ALSA numbers ports anew in every session.
  static constexpr const char* kDeviceNameKey = "Midi Device Name";

  CMidiSettingsPage();
  void SetDevice(short device) { m_device = device; }
  short GetDevice() const { return m_device; }

  // The list: "<Midi Mapper>" for device -1, then one entry per output device number
  // (a device whose name cannot be read still has its entry).
  static std::vector<CString> DeviceEntries();

  // Switches the program's output; the caller sets it with the device in use (SetDevice).
  std::function<void(short device)> m_switchDevice;

protected:
  BOOL OnInitDialog() override;
  BOOL OnApply() override;

private:
  short m_device = -1;
};

// The output device a stored choice names in this session: the number when no name was
// stored or the device still has that name, else the device that has it now, else the
// number as stored.
short MatchMidiOutDevice(short device, const CString& name);
