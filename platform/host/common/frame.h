// Helpers both hosts use for presented frames: conversion to RGB and capture to BMP files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/host.h"

namespace zarn::host {

// The frame's region as 0x00RRGGBB values, row by row.
std::vector<uint32_t> FrameToRgb(const Frame& frame, int* width, int* height);

// Bytes per pixel of a layout.
int BytesPerPixel(PixelLayout layout);

// Writes presented frames into a folder as frame-000001.bmp, ... (24-bit, bottom-up rows).
class FrameCapture {
 public:
  FrameCapture(std::string dir, long every) : dir_(std::move(dir)), every_(every) {}
  bool Enabled() const { return !dir_.empty(); }
  // Called once per presented frame with its running number (first 1).
  void OnPresent(const Frame& frame, long number);

 private:
  void Warn(const std::string& reason);  // once a run: frames are not being captured

  std::string dir_;
  long every_;
  bool warned_ = false;
};

// Writes a 24-bit BMP of w x h pixels given as 0x00RRGGBB; false on any write failure.
bool WriteRgbBmp(const std::string& path, const std::vector<uint32_t>& rgb, int w, int h);

}  // namespace zarn::host
