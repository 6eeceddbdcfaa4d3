/*
 * Starts both staffs at the default offset, with the shown bit set only for notation.
 */
#include "model/track_base.h"

CTrackBase::CTrackBase() {
  CStaffWord notation;
  notation.SetOffset(CStaffWord::kDefaultOffset);
  notation.Set(CStaffWord::kShownBit, true);
  m_notationStaff = notation.GetWord();
  CStaffWord tab;
  tab.SetOffset(CStaffWord::kDefaultOffset);
  m_tabStaff = tab.GetWord();
}
