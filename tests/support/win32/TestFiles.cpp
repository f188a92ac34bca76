/*
 * Writes the icons and pictures the GUI tests load. An icon is put together byte by byte in memory
 * and then written in one go; a picture in another format comes from decoding a BMP with the
 * Windows Imaging Component and encoding it again. The icon writer and the converter report
 * failure through their result.
 */
#include "tests/support/win32/TestFiles.h"

#include "platform/ui/win32/Win32.h"

#include <wincodec.h>

#include <cstdint>
#include <fstream>
#include <vector>

#include "tests/support/Gallery.h"

namespace rt::test {

bool WriteIcon(const std::string& path, unsigned colour) {
  constexpr int size = 16;
  const std::uint32_t pixels = size * size * 4;
  // One bit a pixel, each row padded to four bytes: (16 + 31) / 32 * 4 is 4 bytes a row, 64 for 16
  // rows.
  const std::uint32_t mask = (size + 31) / 32 * 4 * size;
  const std::uint32_t image = 40 + pixels + mask;
  std::vector<unsigned char> b;
  auto put16 = [&](unsigned v) {
    b.push_back(static_cast<unsigned char>(v));
    b.push_back(static_cast<unsigned char>(v >> 8));
  };
  auto put32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
  };
  put16(0);
  put16(1);
  put16(1);
  b.push_back(size);
  b.push_back(size);
  b.push_back(0);
  b.push_back(0);
  put16(1);
  put16(32);
  put32(image);
  // The image starts right after the 6-byte header and its single 16-byte directory entry, at
  // offset 22.
  put32(6 + 16);
  put32(40);
  put32(size);
  // The height in an icon's bitmap header counts the colour rows and the mask rows together, so 16
  // becomes 32.
  put32(size * 2);
  put16(1);
  put16(32);
  put32(0);
  put32(pixels + mask);
  put32(0);
  put32(0);
  put32(0);
  put32(0);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      bool edge = x == 0 || y == 0 || x == size - 1 || y == size - 1;
      unsigned c = edge ? 0x202020 : colour;
      // The colour is 0xBBGGRR, so its top byte goes first: 0x00A0FF is written as 00 A0 FF, an
      // orange.
      b.push_back(static_cast<unsigned char>(c >> 16));  // blue
      b.push_back(static_cast<unsigned char>(c >> 8));   // green
      b.push_back(static_cast<unsigned char>(c));        // red
      b.push_back(255);
    }
  b.insert(b.end(), mask, 0);
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  return static_cast<bool>(out);
}

void WriteGalleryFiles() {
  WriteTestBitmap("gallery.bmp", 64, 48);
  WriteIcon("gallery.ico", 0x00A0FF);
  WriteIcon("tool.ico", 0xFF8000);
  WriteIcon("GREEN.ICO", 0x00C000);
  WriteIcon("RED.ICO", 0x0000E0);
  WriteIcon("YELLOW.ICO", 0x00E0E0);
}

bool ConvertPicture(const std::string& bmp, const std::string& out, const std::string& format) {
  GUID container = format == "jpg" ? GUID_ContainerFormatJpeg : format == "gif" ? GUID_ContainerFormatGif : GUID_ContainerFormatPng;
  // A thread that already has COM in this mode still counts as a success and needs its own
  // CoUninitialize; a failed call must not be paired with one.
  HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  bool done = false;
  IWICImagingFactory* factory = nullptr;
  IWICBitmapDecoder* decoder = nullptr;
  IWICBitmapFrameDecode* frame = nullptr;
  IWICStream* stream = nullptr;
  IWICBitmapEncoder* encoder = nullptr;
  IWICBitmapFrameEncode* target = nullptr;
  IWICFormatConverter* converter = nullptr;
  std::wstring in = rt::win32::Wide(bmp), to = rt::win32::Wide(out);
  WICPixelFormatGUID pixels = format == "gif" ? GUID_WICPixelFormat8bppIndexed : GUID_WICPixelFormat24bppBGR;
  // The chain stops at the first failure and leaves the later pointers null, which the release
  // loop skips.
  if (SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                 reinterpret_cast<void**>(&factory))) &&
      SUCCEEDED(factory->CreateDecoderFromFilename(in.c_str(), nullptr, GENERIC_READ, WICDecodeMetadataCacheOnDemand, &decoder)) &&
      SUCCEEDED(decoder->GetFrame(0, &frame)) && SUCCEEDED(factory->CreateStream(&stream)) &&
      SUCCEEDED(stream->InitializeFromFilename(to.c_str(), GENERIC_WRITE)) &&
      SUCCEEDED(factory->CreateEncoder(container, nullptr, &encoder)) &&
      SUCCEEDED(encoder->Initialize(stream, WICBitmapEncoderNoCache)) &&
      SUCCEEDED(encoder->CreateNewFrame(&target, nullptr)) && SUCCEEDED(target->Initialize(nullptr))) {
    UINT w = 0, h = 0;
    frame->GetSize(&w, &h);
    target->SetSize(w, h);
    // The encoder may replace the format with one it supports, so the converter below is set up
    // from what comes back.
    target->SetPixelFormat(&pixels);
    IWICBitmapSource* source = frame;
    if (SUCCEEDED(factory->CreateFormatConverter(&converter)) &&
        SUCCEEDED(converter->Initialize(frame, pixels, WICBitmapDitherTypeNone, nullptr, 0.0,
                                        format == "gif" ? WICBitmapPaletteTypeFixedWebPalette : WICBitmapPaletteTypeCustom)))
      source = converter;
    done = SUCCEEDED(target->WriteSource(source, nullptr)) && SUCCEEDED(target->Commit()) && SUCCEEDED(encoder->Commit());
  }
  // The interfaces have to be released before CoUninitialize.
  for (IUnknown* u : std::initializer_list<IUnknown*>{converter, target, encoder, stream, frame, decoder, factory})
    if (u) u->Release();
  if (SUCCEEDED(init)) CoUninitialize();
  return done;
}

}  // namespace rt::test
