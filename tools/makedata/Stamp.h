// The stamp of a game's data folder: the size and time of every file makedata left there and
// of the makedata that made them. While they all still hold, the folder is up to date and
// making it again can be skipped; a file deleted, edited or replaced, or a new makedata,
// makes it stale.
#pragma once

#include <string>

namespace zarn::makedata {

// The stamp's file, in the game's folder.
extern const char* const kStampName;

// Records every regular file now in `folder` (other than the stamp) as made for `game` by
// the program at `maker`; false when the stamp cannot be written.
bool WriteStamp(const std::string& folder, const std::string& game, const std::string& maker);

// Empty when `folder` is as its stamp recorded it, for `game` and `maker`; otherwise why not,
// in a few words ("kollision.bmp is missing").
std::string WhyStale(const std::string& folder, const std::string& game, const std::string& maker);

}  // namespace zarn::makedata
