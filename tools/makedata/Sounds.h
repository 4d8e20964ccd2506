// The animal sounds of luvo, synthesised: mono samples in [-1, 1] at `rate` per second.
#pragma once

#include <vector>

namespace zarn::makedata {

std::vector<float> BirdSong(int rate);         // a run of quick high chirps
std::vector<float> LionRoar(int rate);         // a low, rough roar that swells and fades
std::vector<float> ElephantTrumpet(int rate);  // a loud brassy blare with a wavering pitch
std::vector<float> Splash(int rate);           // a splash of water, then bubbles

}  // namespace zarn::makedata
