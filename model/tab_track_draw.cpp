#include "model/tab_track.h"
void CTabTrack::DrawTabBar(int, CDC*, int, int, BOOL, float, BOOL) {}
void CTabTrack::DrawNotationBar(int, CDC*, int, int, int, float, BOOL) {}
void CTabTrack::DrawPianoRollLane(int, CDC*, int, int, float) {}
void CTabTrack::DrawVelocityLane(int, CDC*, int, int, int, float) {}
