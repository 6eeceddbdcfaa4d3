/*
 * Each function builds its sheet or dialog and the pages on the stack, hands them the document or
 * the values they edit, and runs them modally, so everything lives exactly as long as the call.
 * The data must be in place before DoModal, which returns only once the window closes. Only the
 * track chooser returns an answer to its caller.
 */
#include "dialogs/settings_sheets.h"

#include "dialogs/midi_settings_page.h"
#include "dialogs/page_setup_sheet.h"
#include "dialogs/song_info_pages.h"
#include "dialogs/track_dialogs.h"
#include "dialogs/track_settings_page.h"
#include "dialogs/tuning_page.h"

void RunTrackSettingsSheet(CQVX20Doc& doc, bool tuningPageOnly) {
  // Declared before the pages so that they are destroyed first; a sheet going first would still
  // hold them as its children.
  CPropertySheet sheet("Track Settings");
  CPPageTrackSettings settings;
  CInstrumentPage instrument;
  CTuningPage tuning;
  settings.SetDocument(&doc);
  instrument.SetDocument(&doc);
  tuning.SetDocument(&doc);
  if (!tuningPageOnly) {
    sheet.AddPage(&settings);
    sheet.AddPage(&instrument);
  }
  sheet.AddPage(&tuning);
  sheet.DoModal();
}

bool RunSelectTrackDialog(CQVX20Doc& doc, int* track) {
  CSelectTrackDlg dlg;
  dlg.m_pDoc = &doc;
  dlg.m_track = *track;
  // Anything but OK leaves the caller's index as it was.
  if (dlg.DoModal() != IDOK) return false;
  *track = dlg.m_track;
  return true;
}

void RunTemposDialog(CQVX20Doc& doc) {
  CTemposDialog dlg;
  dlg.SetDocument(&doc);
  dlg.DoModal();
}

void RunFileInformationSheet(CQVX20Doc& doc) {
  CPropertySheet sheet("File Information");
  CPPageInfo info;
  CDefaultInfoPage defaults;
  info.LoadFrom(&doc);
  sheet.AddPage(&info);
  sheet.AddPage(&defaults);
  sheet.DoModal();
}

void RunPlaybackSettingsSheet(CQVX20Doc& doc) {
  CPlaybackSettings sheet("Playback Settings", nullptr, 0);
  sheet.SetDocument(&doc);
  sheet.DoModal();
}

void RunPageSetupSheet(CQVX20Doc& doc) {
  CPInfoPropSheet sheet;
  sheet.SetDocument(&doc);
  sheet.DoModal();
}

void RunPageInformationSheet(CQVX20Doc& doc, int page) {
  CPropertySheet sheet;
  CPPagePageEdit edit;
  edit.m_pDoc = &doc;
  edit.m_page = page;
  sheet.AddPage(&edit);
  sheet.DoModal();
}

void RunOptionsSheet(QWidget* parent, const COptionsTarget& target) {
  CPropertySheet sheet(CString(), parent);
  CPPageOptions options;
  // Points at the caller's own variable, which Apply changes in place, so it must outlive the
  // sheet.
  options.m_setting = target.lengthControl;
  CMidiSettingsPage midi;
  midi.SetDevice(target.midiDevice);
  midi.m_switchDevice = target.switchDevice;
  sheet.AddPage(&options);
  sheet.AddPage(&midi);
  // The MIDI page's Apply switches the output; a cancelled sheet changes nothing.
  sheet.DoModal();
}
