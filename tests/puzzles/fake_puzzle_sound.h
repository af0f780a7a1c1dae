// A sound port for the puzzle screens' tests: channels that stop after a set number of state
// polls (-1: never), every call recorded.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "puzzles/puzzle_sound.h"

namespace puzzle_test {

class FakeSound : public PuzzleSoundPort {
public:
    bool ready = true;
    std::vector<int> nextChannels{5};
    int pollsToStop = 2;
    std::map<int, int> polls;
    std::set<int> stopped;
    std::vector<int> played;
    std::vector<int> freed;
    int narrationChannel = 10;

    bool Ready() override { return ready; }
    // Hands out nextChannels front first but never removes the last entry, so once one remains
    // every later load gets it again; an empty list gives -1.
    int LoadSound(const SoundSource&) override {
        const int c = nextChannels.empty() ? -1 : nextChannels.front();
        if (nextChannels.size() > 1) nextChannels.erase(nextChannels.begin());
        return c;
    }
    int OpenNarration(int, int, std::string* captions) override {
        if (captions) captions->clear();
        return narrationChannel;
    }
    void Play(int c) override { played.push_back(c); }
    // Each channel counts its own polls: with pollsToStop 2 the second poll marks it stopped yet
    // still answers playing, so the third is the first to answer stopped; a negative pollsToStop
    // never stops it.
    int GetState(int c) override {
        if (stopped.count(c)) return kChannelStopped;
        if (pollsToStop >= 0 && ++polls[c] >= pollsToStop) stopped.insert(c);
        return kChannelPlaying;
    }
    void Free(int c) override { freed.push_back(c); }
    int freedAll = 0;
    void FreeAll() override { ++freedAll; }
};

}  // namespace puzzle_test
