// stb_image as an independent reference decoder.
#pragma once

#include <cstdint>
#include <vector>

// The picture as 0x00RRGGBB values, top row first; empty when stb_image refuses it.
std::vector<uint32_t> StbDecode(const std::vector<uint8_t>& file, int* width, int* height);
