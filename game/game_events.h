// Game events: numbered facts of the story, each achieved once and worth a point when new.
// So far the flag and the point; the implied events and the hints they open join later.
#pragma once

// Achieves event |n|; one point of score when it is new and n is not negative.
void MarkEventDone(int n);
