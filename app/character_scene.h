// The character scene manager: a conversation with one character. Loads the scene's map record
// (cmap.ls) and program (char.ls), steps it on every pass of the main loop, and keeps the
// speaker colours of captions and the topic flags of the character talked to. One instance,
// pgCharacterScene.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

class CharacterScene {
public:
    static constexpr int kRecordCapacity = 1024;
    static constexpr int kSpeakerCount = 70;
    static constexpr int kTopicFlagBytes = 16;
    static constexpr int kTopicCount = 8 * kTopicFlagBytes;

    CharacterScene();
    virtual ~CharacterScene();
    CharacterScene(const CharacterScene&) = delete;
    CharacterScene& operator=(const CharacterScene&) = delete;

    // Enters the scene of a character at a script entry; 0 when its map record cannot be read,
    // else 1. The third argument is not used.
    int Enter(int character, int entry, int unused = 0);
    // Reads the member into the record buffer; 0 (buffer unchanged) when it cannot be read.
    int ReadMapRecord(const char* library, const char* member);
    // Loads the scene's program and its movie and speech tables; 0 when the program is missing
    // or the record damaged.
    int LoadScript(int character, std::span<const uint8_t> record);

    // One pass of the main loop in a scene: entry 1 runs to its end, and the stop flag is left
    // as it was, so that a choice shown earlier stays suspended.
    virtual void Step();

    // The caption colour of speaker n in the screen's pixel format; speakers outside 0-69 take
    // speaker 0's.
    uint32_t SpeakerColor(int n) const;
    // Topic flag n of the current character; 0 for a topic outside 0-127.
    int TopicAsked(int n) const;
    // Sets topic flag n of the current character and stores the flags in the game state.
    void MarkTopicAsked(int n);
    // Sets (set != 0) or clears topic flag n of a character, the current one or any other;
    // characters from 20 on have no flags in the game state.
    void SetTopicAsked(int character, int n, int set);

    std::span<const uint8_t> Record() const { return {record_.get(), recordSize_}; }
    int32_t CurrentCharacter() const { return currentCharacter_; }

private:
    std::unique_ptr<uint8_t[]> record_;
    size_t recordSize_ = 0;
    uint32_t speakerColors_[kSpeakerCount] = {};
    int32_t currentCharacter_ = -1;
    uint8_t topicFlags_[kTopicFlagBytes] = {};
};

extern CharacterScene* pgCharacterScene;
