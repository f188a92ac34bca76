#pragma once
// The sample image themes: pictures of the program's own that ship in the folder "Themes" beside
// it, so that a new user can choose a picture log-on without finding a picture first.

#include <string>
#include <vector>

struct SampleTheme {
  const char* description;
  const char* file;   // in the folder "Themes" beside the program
  int columns, rows;
  const char* basis;  // "Grid" or "Location"
  int showGrid, showHint;
  unsigned gridColor; // 0xBBGGRR
};

// The themes that ship with the program.
const std::vector<SampleTheme>& SampleThemes();

// The name a sample theme's picture is stored under: "Themes\Harbour.jpg", relative to the
// program's folder, where the pictures are looked for when the working folder has none (so the
// program may be moved with its folder).
std::string SampleThemePicture(const SampleTheme& theme);

// A data file without any theme gets the sample themes whose pictures lie beside the program,
// each with a new random cell map. Opens and closes the theme table itself; returns the number
// of themes added.
int AddSampleThemes();
