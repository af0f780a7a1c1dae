/*
 * Implements the player tour's fixture and its package-version bookkeeping. SetUp skips the
 * sanitized build and checks that the outline fonts and the sample's layout exist before the base
 * tour starts; LayOutSample copies that layout into the test's game folder. TearDown reads
 * installed versions from the dpkg status file. While references are being updated it rewrites
 * versions.txt, but only when its text changes; otherwise, after a failed walk, it adds a note
 * naming any package whose version differs from the recorded one.
 */
#include "tests/screens/player_tour.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "testkit/build_paths.h"
#include "testkit/outline_font.h"
#include "testkit/sample_game.h"

namespace screens {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened inserts nothing, so the result is empty text rather than an error.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// make_sample's layout in the build tree (CMakeLists.txt), copied for each walk.
fs::path Layout() {
    return fs::path(WARDHALL_BINARY_DIR) / "player-sample";
}

}  // namespace

const std::vector<std::string>& PlayerSamplePackages() {
    static const std::vector<std::string> packages = {"libfreetype6", "fonts-dejavu-core",
                                                      "fonts-dejavu-extra", "espeak-ng"};
    return packages;
}

std::map<std::string, std::string> InstalledVersions(const std::string& dpkgStatus) {
    std::map<std::string, std::string> versions;
    std::istringstream in(dpkgStatus);
    std::string line, package, version;
    bool installed = false;
    // Records a stanza only when it named a package, was installed and gave a version, then resets
    // all three for the next stanza.
    const auto finish = [&] {
        if (!package.empty() && installed && !version.empty()) versions[package] = version;
        package.clear();
        version.clear();
        installed = false;
    };
    while (std::getline(in, line)) {
        if (line.empty()) {
            // A blank line ends a stanza; the call after the loop covers a last stanza with no
            // blank line after it.
            finish();
        } else if (line.rfind("Package: ", 0) == 0) {
            package = line.substr(9);
            // "Package: libfreetype6:amd64" becomes "libfreetype6".
            if (const size_t colon = package.find(':'); colon != std::string::npos)
                package.resize(colon);
        } else if (line.rfind("Version: ", 0) == 0) {
            version = line.substr(9);
        } else if (line.rfind("Status: ", 0) == 0) {
            // "install ok installed" gives true; "deinstall ok config-files" gives false.
            installed = line.find(" installed") != std::string::npos &&
                        line.find("not-installed") == std::string::npos;
        }
    }
    finish();
    return versions;
}

std::map<std::string, std::string> RecordedVersions(const std::string& text) {
    std::map<std::string, std::string> versions;
    std::istringstream in(text);
    std::string name, version;
    // Pairs are read across any whitespace; a repeated name keeps its last version and an unpaired
    // last word is dropped.
    while (in >> name >> version)
        versions[name] = version;
    return versions;
}

std::string VersionLines(const std::map<std::string, std::string>& versions) {
    std::string text;
    for (const std::string& package : PlayerSamplePackages()) {
        const auto found = versions.find(package);
        // Packages are written in PlayerSamplePackages' fixed order, with "none" for an absent
        // one, so two runs on one machine give identical text.
        text += package + " " + (found == versions.end() ? "none" : found->second) + "\n";
    }
    return text;
}

std::string VersionNote(const std::map<std::string, std::string>& recorded,
                        const std::map<std::string, std::string>& installed) {
    const auto version = [](const std::map<std::string, std::string>& versions,
                            const std::string& package) {
        const auto found = versions.find(package);
        // A recorded "none" and a package missing from the map compare equal.
        return found == versions.end() || found->second == "none" ? std::string("none")
                                                                  : found->second;
    };
    std::string differing;
    for (const std::string& package : PlayerSamplePackages()) {
        const std::string was = version(recorded, package), is = version(installed, package);
        if (was == is) continue;
        // Builds, for example, "espeak-ng 1.51 (here 1.52)", joined by ", " across packages.
        differing += (differing.empty() ? "" : ", ") + package + " " + was + " (here " + is + ")";
    }
    if (differing.empty()) return {};
    return "the player's pictures were made with " + differing +
           ": the fonts or the speech differ from those the pictures were made with, which is the "
           "likely cause; after looking at the new pictures, scripts/screens --update renews them "
           "and the versions recorded in " +
           RecordedVersionsFile().string();
}

bool UpdatingReferences() {
    const char* update = std::getenv("WARDHALL_SCREENS_UPDATE");
    return update != nullptr && std::string(update) == "1";
}

std::map<std::string, std::string> MachineVersions() {
    return InstalledVersions(ReadText("/var/lib/dpkg/status"));
}

fs::path RecordedVersionsFile() {
    return fs::path(WARDHALL_SOURCE_DIR) / "tests" / "screens" / "expected-player" / "versions.txt";
}

void PlayerTour::SetUp() {
    // Skipped before the font checks, so a sanitized build without FreeType does not fail.
    if (testkit::SanitizedBuild())
        GTEST_SKIP() << "the player's sample is walked in the plain build only (docs/ci.md)";
    for (const testkit::OutlineFace face :
         {testkit::OutlineFace::kSans, testkit::OutlineFace::kSansBold,
          testkit::OutlineFace::kSerifItalic, testkit::OutlineFace::kSansCondensedBold})
        ASSERT_FALSE(testkit::OutlineFaceFile(face).empty())
            << "the player's sample needs FreeType and the DejaVu fonts (scripts/deps installs "
               "libfreetype-dev, fonts-dejavu-core and fonts-dejavu-extra)";
    ASSERT_TRUE(fs::exists(Layout() / "GRAPHICS.LS"))
        << Layout() << " is not laid out (the build's target player_sample)";
    // The base SetUp runs only after the sample's prerequisites are confirmed.
    ScreenTour::SetUp();
}

void PlayerTour::LayOutSample() {
    std::error_code error;
    fs::copy(Layout(), game_, fs::copy_options::recursive, error);
    ASSERT_FALSE(error) << "cannot copy the player's sample: " << error.message();
    drives_ = testkit::SampleDriveTable(game_);
}

void PlayerTour::TearDown() {
    if (IsSkipped()) return;
    const std::map<std::string, std::string> installed = MachineVersions();
    // While updating, the recorded versions are renewed instead of compared.
    if (UpdatingReferences()) {
        // Every walk writes the same lines; only a change is written.
        const std::string lines = VersionLines(installed);
        if (ReadText(RecordedVersionsFile()) != lines) {
            // The process id keeps concurrent walks from sharing one temporary file, and the
            // rename replaces versions.txt whole.
            const fs::path temp =
                RecordedVersionsFile().string() + "." + std::to_string(getpid()) + ".tmp";
            std::ofstream(temp, std::ios::binary) << lines;
            std::error_code error;
            fs::rename(temp, RecordedVersionsFile(), error);
            EXPECT_FALSE(error) << "cannot write " << RecordedVersionsFile();
        }
    } else if (HasFailure()) {
        const std::string note =
            VersionNote(RecordedVersions(ReadText(RecordedVersionsFile())), installed);
        if (!note.empty()) ADD_FAILURE() << note;
    }
    // The base TearDown runs last, after both paths.
    ScreenTour::TearDown();
}

}  // namespace screens
