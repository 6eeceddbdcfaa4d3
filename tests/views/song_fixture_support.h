#pragma once
// A three-track song built through the song's own classes, for the score view's tests,
// screenshots and benchmark: a melody in eighths with bends and slides, quarter-note chords
// with chord names, and a bass line in halves, in G major, with texts over some bars.
class CQVX20Doc;

// Makes doc a new song of bars bars and tracks tracks (1 to 6; tracks past the third
// repeat the first three).
void BuildFixtureSong(CQVX20Doc& doc, int bars = 16, int tracks = 3);
