// The tour of the player's sample: the game as build/make_sample lays it out for scripts/play
// (the outline fonts made through FreeType from the DejaVu fonts, the puzzle pictures labelled
// in them, the lines spoken by espeak-ng), walked like the other tours. Its steps' names begin
// "player-" and their references are in tests/screens/expected-player/.
//
// Those pictures depend on the packages that made the sample: FreeType draws the glyphs from the
// DejaVu font files, and espeak-ng's speech sets how long each caption stands. The versions the
// references were made with are recorded beside them (versions.txt, written by scripts/screens
// --update); when a picture differs and these versions differ from the machine's, the failure
// names them as the likely cause.
//
// The walks run in the plain build only: the sanitized program is three times slower and draws
// the same pixels (docs/ci.md).
#pragma once

#include <map>
#include <string>

#include "testkit/sanitized_build.h"
#include "tests/screens/screen_tour.h"

namespace screens {

// The packages the player's pictures depend on, in the order they are recorded.
const std::vector<std::string>& PlayerSamplePackages();

// Package name to version, from a dpkg status file's text (installed packages only; an
// architecture-qualified name counts as the plain one).
std::map<std::string, std::string> InstalledVersions(const std::string& dpkgStatus);
// The same from the recorded "name version" lines.
std::map<std::string, std::string> RecordedVersions(const std::string& text);
std::string VersionLines(const std::map<std::string, std::string>& versions);

// The note added to a failure of the player's tour: empty when every package of
// PlayerSamplePackages has its recorded version; else names each that differs, with both
// versions ("none" for a package missing), and how the pictures are renewed.
std::string VersionNote(const std::map<std::string, std::string>& recorded,
                        const std::map<std::string, std::string>& installed);

// scripts/screens --update is rewriting the references (WARDHALL_SCREENS_UPDATE=1).
bool UpdatingReferences();

// The versions on this machine (from /var/lib/dpkg/status) and those recorded.
std::map<std::string, std::string> MachineVersions();
std::filesystem::path RecordedVersionsFile();

class PlayerTour : public ScreenTour {
protected:
    void SetUp() override;
    void TearDown() override;
    // A copy of the suite's layout, its drive table naming the test's own folder.
    void LayOutSample() override;
};

}  // namespace screens
