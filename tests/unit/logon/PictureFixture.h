#pragma once
// The picture log-ons headless: a theme in the data file of a scratch folder, its picture a BMP
// of a fixed size written by the test, the master record in memory asking for the image entry,
// and the dialog run through GetMasterPassword on a runtime thread of its own.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "logon/ImageGrid.h"
#include "logon/MasterPassword.h"
#include "tests/unit/frame/FrameFixture.h"

namespace picturetest {

// A 24-bit BMP of the given size in grey (a header of width 0 or height 0 when asked).
inline void WriteBmp(const std::string& file, int width, int height) {
  const int stride = (width * 3 + 3) / 4 * 4;
  const std::uint32_t pixels = static_cast<std::uint32_t>(stride) * static_cast<std::uint32_t>(height);
  std::vector<unsigned char> b(54 + pixels, 0x80);
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(v >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  put32(2, static_cast<std::uint32_t>(b.size()));
  put32(6, 0);
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<std::uint32_t>(width));
  put32(22, static_cast<std::uint32_t>(height));
  b[26] = 1;
  b[27] = 0;
  b[28] = 24;
  b[29] = 0;
  put32(30, 0);
  put32(34, pixels);
  put32(38, 2835);
  put32(42, 2835);
  put32(46, 0);
  put32(50, 0);
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// A cell map whose character n (from 1) is the character with code 32 + n, up to "~" (n = 94).
inline std::string CountingCellMap() {
  std::string map;
  for (int n = 1; n <= 128; ++n) map += static_cast<char>(n <= 94 ? 32 + n : '.');
  return map;
}

struct ThemeSpec {
  std::string image = "picture.bmp";
  int columns = 3, rows = 3;
  std::string basis = "Grid";
  std::string style = "Actual Size";
  int showGrid = 0, showHint = 0;
  std::uint32_t gridColor = 0x00FF00;
  std::string cellMap = CountingCellMap();
};

class PictureTest : public frametest::FrameTest {
 protected:
  // Stores the theme with identifier 1 and makes the master record in memory ask for it.
  void UseTheme(const ThemeSpec& t, std::string_view masterPassword) {
    ASSERT_EQ(OVGSDRelations->Open(), 0);
    GSD->GSD_ID = 1;
    if (OVGSDAccess->TryFetch(GSD_K_GSD_ID) == 0) {
      ASSERT_EQ(OVGSDAccess->DeleteRecord(), 0);
    }
    OVGSDAccess->PrimeRecord();
    GSD->GSD_ID = 1;
    GSD->Description = "Test theme";
    GSD->Columns = static_cast<std::uint8_t>(t.columns);
    GSD->Rows = static_cast<std::uint8_t>(t.rows);
    GSD->Image = t.image;
    GSD->Basis = t.basis;
    GSD->Style = t.style;
    GSD->ShowGrid = static_cast<std::uint8_t>(t.showGrid);
    GSD->ShowHint = static_cast<std::uint8_t>(t.showHint);
    GSD->GridColor = t.gridColor;
    GSD->Password = t.cellMap;
    ASSERT_EQ(OVGSDAccess->Insert(), 0);
    OVGSDRelations->Close();
    MasterRecord m{};
    m.MAS_ID = 1;
    m.Password = masterPassword;
    m.UseMasterPasswordImage = 1;
    m.GSD_ID = 1;
    GM_RECORD.Set(m);
    basis_ = t.basis;
  }

  // Runs GetMasterPassword on a thread of its own; its window (empty when none opened).
  rt::test::WindowProbe Open(std::string prompt = "", std::string stored = "") {
    result_.clear();
    if (stored.empty()) stored = std::string(GM_RECORD.Get().Password.Raw());
    thread_ = ui_.Start([this, prompt, stored] { result_ = GetMasterPassword(1, stored, basis_, prompt); });
    return ui_.ActiveWindow(thread_);
  }

  // The dialog's result once its thread ended.
  std::string Result() {
    EXPECT_TRUE(ui_.WaitThreadEnded(thread_));
    return result_;
  }

  // The controls of a kind that the window made at run time, in the order they were made.
  static std::vector<rt::Control> Made(const rt::test::WindowProbe& w, rt::ControlKind kind) {
    std::vector<rt::Control> out;
    rt::Control declared = 0;
    for (const rt::ControlDecl& d : w.Raw()->Declaration().controls) declared = std::max(declared, d.number);
    for (rt::Control c : w.Raw()->Controls())
      if (c > declared && w.Raw()->KindOf(c) == kind) out.push_back(c);
    return out;
  }

  static rt::Rect RectOf(const rt::test::WindowProbe& w, rt::Control c) { return w.Raw()->GetRect(c); }

  std::string basis_;
  std::string result_;
  int thread_ = 0;
};

}  // namespace picturetest
