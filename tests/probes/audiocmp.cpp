// Compares two recordings of 16-bit interleaved stereo audio (the SDL host's disk audio, the
// headless host's capture): cut at every stretch of at least 100 ms of exact silence, they
// must hold the same sounds, sample for sample, in the same order. The silences between the
// sounds may differ, since a real device's timing does.
// Usage: zarnaudiocmp RECORDING EXPECTED
//        zarnaudiocmp --sounds RECORDING   (prints the sounds so far and the frames of silence
//                                           after the last, for a check that waits on them)
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr size_t kGap = 4410;  // frames of silence that separate two sounds

bool Read(const char* path, std::vector<int16_t>* samples) {
  FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  int16_t buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, sizeof(int16_t), 4096, f)) > 0)
    samples->insert(samples->end(), buffer, buffer + n);
  std::fclose(f);
  return true;
}

struct Sound {
  size_t from, to;  // frames, the last one excluded
};

std::vector<Sound> Sounds(const std::vector<int16_t>& s) {
  std::vector<Sound> sounds;
  const size_t frames = s.size() / 2;
  size_t quiet = kGap, start = 0, last = 0;
  bool in = false;
  for (size_t i = 0; i < frames; ++i) {
    if (s[2 * i] == 0 && s[2 * i + 1] == 0) {
      if (in && ++quiet >= kGap) {
        sounds.push_back({start, last + 1});
        in = false;
      }
      continue;
    }
    if (!in) start = i;
    in = true;
    quiet = 0;
    last = i;
  }
  if (in) sounds.push_back({start, last + 1});
  return sounds;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int16_t> a, b;
  if (argc == 3 && std::string(argv[1]) == "--sounds") {
    Read(argv[2], &a);  // a recording not yet begun holds no sound
    const std::vector<Sound> sounds = Sounds(a);
    std::printf("%zu %zu\n", sounds.size(), a.size() / 2 - (sounds.empty() ? 0 : sounds.back().to));
    return 0;
  }
  if (argc != 3 || !Read(argv[1], &a) || !Read(argv[2], &b)) {
    std::fprintf(stderr, "usage: zarnaudiocmp RECORDING EXPECTED (two readable raw files)\n");
    return 2;
  }
  const std::vector<Sound> heard = Sounds(a), expected = Sounds(b);
  std::printf("%zu sound(s) recorded, %zu expected\n", heard.size(), expected.size());
  bool same = heard.size() == expected.size() && !expected.empty();
  for (size_t k = 0; k < heard.size() && k < expected.size(); ++k) {
    const Sound &h = heard[k], &e = expected[k];
    size_t n = std::min(h.to - h.from, e.to - e.from), at = 0;
    while (at < n && a[2 * (h.from + at)] == b[2 * (e.from + at)] &&
           a[2 * (h.from + at) + 1] == b[2 * (e.from + at) + 1])
      ++at;
    if (at == n && h.to - h.from == e.to - e.from) {
      std::printf("sound %zu: %zu frames, the same\n", k + 1, n);
      continue;
    }
    same = false;
    std::printf("sound %zu: %zu frames recorded, %zu expected; first difference at frame %zu\n",
                k + 1, h.to - h.from, e.to - e.from, at);
  }
  std::printf(same ? "same\n" : "different\n");
  return same ? 0 : 1;
}
