/*
 * Finds the logo movie with a wildcard search on its stem in the data directory and plays it
 * through the global movie player. The search skips directory entries, and the extension taken
 * from the found name is added to the stem. Playing copies the path into a fixed-size buffer that
 * the player may rewrite, then closes the device.
 */
#include "interface/logo_movie.h"

#include <cstring>

#include "core/debug_log.h"
#include "game/data_files.h"
#include "media/movie_player.h"
#include "platform/files.h"

namespace {

constexpr char kLogoStem[] = "QuorLogo";

}  // namespace

std::string FindLogoMovie() {
    std::string directory;
    if (!LocateDataDirectory(directory)) return {};
    plat::FindData found;
    const std::string pattern = directory + kLogoStem + ".*";
    const plat::FileHandle search = plat::FindFirstFile(pattern.c_str(), found);
    if (search == plat::INVALID_HANDLE_VALUE) {
        DebugPrint(1, "Logo movie: no %s\n", pattern.c_str());
        return {};
    }
    // The first file: a directory of that name is no movie.
    bool isFile = (found.attributes & plat::FILE_ATTRIBUTE_DIRECTORY) == 0;
    // Later matches are read only while the current entry is a directory, so the loop stops at the
    // first plain file or when the search runs out.
    while (!isFile && plat::FindNextFile(search, found))
        isFile = (found.attributes & plat::FILE_ATTRIBUTE_DIRECTORY) == 0;
    (void)plat::FindClose(search);
    if (!isFile) return {};
    // The extension starts at the first dot, so a found "QuorLogo.x.avi" yields ".x.avi".
    const size_t dot = found.name.find('.');
    if (dot == std::string::npos) return {};
    return directory + kLogoStem + found.name.substr(dot);
}

void PlayLogoMovie(Window* /*over*/) {
    if (pgMoviePlayer == nullptr) return;
    // The kind is set before the search, so it stays at "decide" even when no logo is found.
    pgMoviePlayer->SetKind(kMovieKindDecide);
    const std::string movie = FindLogoMovie();
    if (movie.empty()) return;
    // The player may rewrite the path in place (another drive): it gets a buffer of its size.
    char path[kMoviePathSize] = {};
    // The terminating null needs a byte of its own, so a path exactly kMoviePathSize characters
    // long is refused.
    if (movie.size() >= sizeof path) {
        DebugPrint(1, "Logo movie: the path %s is too long\n", movie.c_str());
        return;
    }
    std::memcpy(path, movie.c_str(), movie.size() + 1);
    (void)pgMoviePlayer->PlayMovie(path, 0, 0, 0);
    (void)pgMoviePlayer->CloseMciDevice(0);
}
