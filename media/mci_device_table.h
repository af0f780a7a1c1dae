// The table of known DVD/MPEG device drivers, "mci.dat" in the current directory: one row per
// driver with its behaviour flags (the MCIDISPLAY bits), its device type, the two texts that
// recognise it when installed (a registry description and a SYSTEM.INI driver) and a picture
// rectangle. Start-up finds the installed row and stores it in the VIDEO settings; the video
// page of the configuration screen lets the player choose another row or the standard device.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

constexpr int kMciDatMaxRows = 4999;
constexpr int kMciDatLineSize = 254;

struct MCIDevice {
    char name[64] = {};
    uint32_t flags = 0;
    char device[16] = {};
    char description[32] = {};
    char driver[32] = {};
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// Parses the text of an mci.dat file; no rows when it holds no table.
std::vector<MCIDevice> ParseMciDat(std::string_view text);
// Reads the file (resolved as the game's paths are); no rows when it cannot be read or holds
// no table.
std::vector<MCIDevice> ReadMciDat(const char* fileName);

// The index of the installed row (registry pass first, then SYSTEM.INI), -1 none, -2 no rows.
int DetectMciDevice(const std::vector<MCIDevice>& rows);

// Reads mci.dat and stores the detected row (or the standard device) in the user settings;
// without a table nothing changes.
void AutoSelectMciDevice();

// What the configuration screen's combo box does for the device list.
class MciChoiceList {
public:
    virtual ~MciChoiceList() = default;
    virtual void AddItem(const char* text) = 0;
    virtual void Select(int index) = 0;
};

// Reads and keeps mci.dat, detects when no choice was made yet, lists the standard device and
// every row, selects the current one; 0, or -1 when there is no table.
int FillMciDeviceCombo(MciChoiceList& combo);
// Stores item n of the list (0: the standard device); nothing without a kept table.
void ApplyMciDeviceChoice(int n);
void FreeMciDeviceList();
