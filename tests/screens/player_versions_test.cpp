// The player's tour names the cause of a failure when the packages its pictures depend on are not
// those they were made with: the versions read from dpkg's status, compared with the recorded
// ones.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tests/screens/player_tour.h"

namespace {

using Versions = std::map<std::string, std::string>;

// The versions the stored pictures are taken to have been made with; every case below is built
// from this map.
const Versions kRecorded = {{"libfreetype6", "2.12.1+dfsg-5+deb12u4"},
                            {"fonts-dejavu-core", "2.37-6"},
                            {"fonts-dejavu-extra", "2.37-6"},
                            {"espeak-ng", "1.51+dfsg-10+deb12u2"}};

// Only stanzas whose status is "install ok installed" count, even though each stanza has a Version
// field; Version may follow other fields such as Architecture.
TEST(PlayerVersions, DpkgStatusGivesTheInstalledVersionsOnly) {
    const std::string status =
        "Package: libfreetype6\nStatus: install ok installed\nArchitecture: amd64\n"
        "Version: 2.13.3+dfsg-1\n\n"
        "Package: fonts-dejavu-core\nStatus: deinstall ok config-files\nVersion: 2.37-6\n\n"
        "Package: espeak-ng\nStatus: install ok not-installed\nVersion: 1.51\n\n"
        "Package: fonts-dejavu-extra\nStatus: install ok installed\nVersion: 2.37-8\n";
    const Versions found = screens::InstalledVersions(status);
    EXPECT_EQ(found,
              (Versions{{"libfreetype6", "2.13.3+dfsg-1"}, {"fonts-dejavu-extra", "2.37-8"}}));
}

TEST(PlayerVersions, TheNoteNamesEachPackageThatDiffers) {
    struct Case {
        const char* what;
        Versions installed;
        std::vector<std::string> named;  // empty: no note
    };
    // Each map copies the recorded one and changes only what its case names.
    Versions freetype = kRecorded;
    freetype["libfreetype6"] = "2.13.3+dfsg-1";
    Versions fontsAndSpeech = kRecorded;
    fontsAndSpeech["fonts-dejavu-extra"] = "2.37-8";
    // A recorded package with no installed entry must be reported as "(here none)".
    fontsAndSpeech.erase("espeak-ng");
    Versions unrelated = kRecorded;
    // A package that is not in the recorded list must not cause a note.
    unrelated["libpng16-16"] = "1.6.39-2";
    const Case cases[] = {
        {"the same", kRecorded, {}},
        {"another package only", unrelated, {}},
        {"FreeType upgraded",
         freetype,
         {"libfreetype6 2.12.1+dfsg-5+deb12u4 (here 2.13.3+dfsg-1)"}},
        {"a font upgraded, espeak-ng gone",
         fontsAndSpeech,
         {"fonts-dejavu-extra 2.37-6 (here 2.37-8)", "espeak-ng 1.51+dfsg-10+deb12u2 (here none)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string note = screens::VersionNote(kRecorded, c.installed);
        // A note appears exactly when some recorded package differs.
        EXPECT_EQ(note.empty(), c.named.empty()) << note;
        for (const std::string& named : c.named)
            EXPECT_NE(note.find(named), std::string::npos) << note;
        if (!note.empty()) {
            // Every note has to point at the command that records the pictures again.
            EXPECT_NE(note.find("scripts/screens --update"), std::string::npos) << note;
            // Packages whose versions match must be left out of the note; libfreetype6 serves as
            // the check, present in the note only in the FreeType case.
            EXPECT_EQ(note.find("libfreetype6", 0) != std::string::npos,
                      c.installed.at("libfreetype6") != kRecorded.at("libfreetype6"))
                << note;
        }
    }
}

// VersionLines output must parse back to the same map through RecordedVersions. The empty-map case
// shows that each of the four packages is written with "none" and that the lines follow a fixed
// package order, not the map's alphabetical one.
TEST(PlayerVersions, TheRecordedLinesReadBack) {
    const std::string lines = screens::VersionLines(kRecorded);
    EXPECT_EQ(screens::RecordedVersions(lines), kRecorded);
    EXPECT_EQ(
        screens::VersionLines({}),
        "libfreetype6 none\nfonts-dejavu-core none\nfonts-dejavu-extra none\nespeak-ng none\n");
}

}  // namespace
