/*
 * Fills an empty theme table with built-in samples. AddSampleThemes walks the fixed list and
 * inserts a record for each picture found on disk.
 */
#include "logon/SampleThemes.h"

#include "data/TableObjects.h"
#include "data/Tables.h"
#include "platform/os/File.h"
#include "platform/os/ProgramFolder.h"

const std::vector<SampleTheme>& SampleThemes() {
  // Built on the first call and kept, so the returned reference stays valid. Colours put blue
  // first: 0x00FFFF is full green and red, yellow.
  static const std::vector<SampleTheme> themes = {
      {"Harbour", "Harbour.jpg", 4, 3, "Grid", 1, 1, 0xFFFFFF},
      {"Fruit Bowl", "Fruit.jpg", 4, 4, "Grid", 0, 1, 0x30405A},
      {"Night Sky", "NightSky.jpg", 3, 3, "Location", 0, 1, 0x00FFFF},
  };
  return themes;
}

std::string SampleThemePicture(const SampleTheme& theme) {
  // The folder separator of the system the program runs on, as its own folder is written.
  const std::string folder = rt::os::ProgramFolder();
  // The folder's last character serves as the separator, which relies on the folder ending in one.
  const char separator = folder.empty() ? '/' : folder.back();
  return std::string("Themes") + separator + theme.file;
}

int AddSampleThemes() {
  const std::string folder = rt::os::ProgramFolder();
  if (folder.empty()) return 0;
  if (OVGSDRelations->Open() != 0) {
    OVGSDRelations->Close();
    return 0;
  }
  int added = 0;
  // One existing theme is enough to add nothing, so repeated calls make no duplicates.
  if (OVGSD.Handle().Records() == 0) {
    for (const SampleTheme& t : SampleThemes()) {
      const std::string picture = SampleThemePicture(t);
      // The full path is tested, but only the relative name is stored.
      if (!rt::os::FileExists(folder + picture)) continue;
      OVGSDAccess->PrimeRecord();  // the next identifier and a new cell map
      GSD->Description = t.description;
      GSD->Image = picture;
      GSD->Columns = static_cast<std::uint8_t>(t.columns);
      GSD->Rows = static_cast<std::uint8_t>(t.rows);
      GSD->Basis = t.basis;
      GSD->Style = "Actual Size";
      GSD->ShowGrid = static_cast<std::uint8_t>(t.showGrid);
      GSD->ShowHint = static_cast<std::uint8_t>(t.showHint);
      GSD->GridColor = t.gridColor;
      // A failed insert is not counted and the loop goes on.
      if (OVGSDAccess->Insert() == 0) ++added;
    }
  }
  OVGSDRelations->Close();
  return added;
}
