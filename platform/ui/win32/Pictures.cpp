// Pictures and icons: files are decoded with the Windows Imaging Component (BMP, GIF, JPEG, PNG),
// scaled with its high-quality scaler, and kept as 32-bit bitmaps with premultiplied alpha.
#include <memory>
#include <vector>

#include "platform/core/Text.h"
#include "platform/ui/MemoryPictures.h"
#include "platform/ui/win32/Native.h"

#include <wincodec.h>

namespace rt::win32 {

namespace {

template <typename T>
struct Com {
  T* p = nullptr;
  Com() = default;
  Com(const Com&) = delete;
  Com& operator=(const Com&) = delete;
  ~Com() {
    if (p) p->Release();
  }
  T** operator&() { return &p; }
  T* operator->() const { return p; }
  explicit operator bool() const { return p != nullptr; }
};

bool Exists(const std::wstring& path) {
  DWORD a = GetFileAttributesW(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

std::wstring ProgramFolder() {
  wchar_t buffer[MAX_PATH * 2] = {};
  DWORD n = GetModuleFileNameW(nullptr, buffer, MAX_PATH * 2);
  std::wstring path(buffer, n);
  std::size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

std::wstring FullPath(const std::wstring& name) {
  wchar_t buffer[MAX_PATH * 2] = {};
  DWORD n = GetFullPathNameW(name.c_str(), MAX_PATH * 2, buffer, nullptr);
  return n > 0 && n < MAX_PATH * 2 ? std::wstring(buffer, n) : name;
}

// The names a file of the program's own may have as a resource: "about.jpg" is "ABOUT.JPG" or
// "ABOUT_JPG"; a built-in "~name" is also found without its "~".
std::vector<std::wstring> ResourceNames(const std::string& file) {
  std::string name(Clip(file));
  std::vector<std::string> bases{Upper(name)};
  if (name.size() > 1 && name[0] == '~') bases.push_back(Upper(name.substr(1)));
  std::vector<std::wstring> out;
  for (const std::string& upper : bases) {
    out.push_back(Wide(upper));
    std::string underscored = upper;
    if (std::size_t dot = underscored.find_last_of('.'); dot != std::string::npos) {
      underscored[dot] = '_';
      out.push_back(Wide(underscored));
    }
  }
  return out;
}

// A picture built into the program (an RCDATA resource), or nothing.
bool PictureResource(const std::string& file, const void*& data, DWORD& size) {
  HINSTANCE program = GetModuleHandleW(nullptr);
  for (const std::wstring& n : ResourceNames(file)) {
    HRSRC found = FindResourceW(program, n.c_str(), MAKEINTRESOURCEW(10));  // RT_RCDATA
    if (!found) continue;
    HGLOBAL loaded = LoadResource(program, found);
    data = loaded ? LockResource(loaded) : nullptr;
    size = SizeofResource(program, found);
    if (data && size > 0) return true;
  }
  return false;
}

}  // namespace

HBITMAP TopDownBitmap(HDC dc, int width, int height, void** bits) {
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = width;
  bi.bmiHeader.biHeight = -height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  *bits = nullptr;
  return CreateDIBSection(dc, &bi, DIB_RGB_COLORS, bits, nullptr, 0);
}

std::wstring FindFile(const std::string& file) {
  std::string name(Clip(file));
  if (name.empty()) return {};
  std::vector<std::string> names{name};
  // A leading "~" marks a file the program carries with it; look for it under its plain name too.
  if (name.size() > 1 && name[0] == '~') names.push_back(name.substr(1));
  for (const std::string& n : names) {
    std::wstring w = Wide(n);
    if (Exists(w)) return FullPath(w);
    std::wstring beside = ProgramFolder() + w;
    if (Exists(beside)) return beside;
  }
  return {};
}

HBITMAP LoadPicture(const std::string& file, SIZE& natural, SIZE target, bool& hasAlpha) {
  natural = SIZE{0, 0};
  hasAlpha = false;
  // A picture kept in memory is decoded from there; it never touches the disk. Else a file beside
  // the program or in the working folder comes first, so a picture can be replaced without
  // building the program again; else the one built into the program.
  std::shared_ptr<const std::string> inMemory;
  std::wstring path;
  const void* resource = nullptr;
  DWORD resourceSize = 0;
  if (IsMemoryPicture(Clip(file))) {
    if (!(inMemory = FindMemoryPicture(Clip(file)))) return nullptr;
    resource = inMemory->data();
    resourceSize = static_cast<DWORD>(inMemory->size());
  } else if ((path = FindFile(file)).empty() && !PictureResource(file, resource, resourceSize)) {
    return nullptr;
  }
  // The calling thread may not have COM yet (a thread the runtime did not start).
  HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  HBITMAP result = nullptr;
  {
    Com<IWICImagingFactory> factory;
    Com<IWICBitmapDecoder> decoder;
    Com<IWICBitmapFrameDecode> frame;
    Com<IWICFormatConverter> converter;
    Com<IWICBitmapScaler> scaler;
    Com<IWICStream> stream;
    auto decode = [&]() -> bool {
      if (!path.empty())
        return SUCCEEDED(factory->CreateDecoderFromFilename(path.c_str(), nullptr, GENERIC_READ,
                                                            WICDecodeMetadataCacheOnDemand, &decoder));
      return SUCCEEDED(factory->CreateStream(&stream)) &&
             SUCCEEDED(stream->InitializeFromMemory(static_cast<BYTE*>(const_cast<void*>(resource)), resourceSize)) &&
             SUCCEEDED(factory->CreateDecoderFromStream(stream.p, nullptr, WICDecodeMetadataCacheOnDemand, &decoder));
    };
    if (SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                   reinterpret_cast<void**>(&factory))) &&
        decode() &&
        SUCCEEDED(decoder->GetFrame(0, &frame)) && SUCCEEDED(factory->CreateFormatConverter(&converter)) &&
        SUCCEEDED(converter->Initialize(frame.p, GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr,
                                        0.0, WICBitmapPaletteTypeCustom))) {
      UINT w = 0, h = 0;
      converter->GetSize(&w, &h);
      natural = SIZE{static_cast<LONG>(w), static_cast<LONG>(h)};
      IWICBitmapSource* source = converter.p;
      UINT outW = w, outH = h;
      if (target.cx > 0 && target.cy > 0 && (static_cast<UINT>(target.cx) != w || static_cast<UINT>(target.cy) != h) &&
          SUCCEEDED(factory->CreateBitmapScaler(&scaler)) &&
          SUCCEEDED(scaler->Initialize(converter.p, static_cast<UINT>(target.cx), static_cast<UINT>(target.cy),
                                       WICBitmapInterpolationModeFant))) {
        source = scaler.p;
        outW = static_cast<UINT>(target.cx);
        outH = static_cast<UINT>(target.cy);
      }
      void* bits = nullptr;
      HBITMAP dib = outW && outH ? TopDownBitmap(nullptr, static_cast<int>(outW), static_cast<int>(outH), &bits) : nullptr;
      if (dib) {
        const UINT stride = outW * 4;
        if (SUCCEEDED(source->CopyPixels(nullptr, stride, stride * outH, static_cast<BYTE*>(bits)))) {
          const BYTE* p = static_cast<const BYTE*>(bits);
          for (UINT i = 0; i < outW * outH && !hasAlpha; ++i) hasAlpha = p[i * 4 + 3] != 255;
          result = dib;
        } else {
          DeleteObject(dib);
        }
      }
    }
  }
  if (SUCCEEDED(init)) CoUninitialize();
  return result;
}

void DrawPicture(HDC dc, HBITMAP bitmap, SIZE size, const RECT& to) {
  if (!bitmap || size.cx <= 0 || size.cy <= 0) return;
  HDC mem = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(mem, bitmap);
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  GdiAlphaBlend(dc, to.left, to.top, to.right - to.left, to.bottom - to.top, mem, 0, 0, size.cx, size.cy, blend);
  SelectObject(mem, old);
  DeleteDC(mem);
}

HICON LoadIconFile(const std::string& file, int size) {
  std::string name(Clip(file));
  if (name.empty()) return nullptr;
  std::wstring path = FindFile(name);
  if (!path.empty()) {
    if (HICON icon = static_cast<HICON>(LoadImageW(nullptr, path.c_str(), IMAGE_ICON, size, size, LR_LOADFROMFILE)))
      return icon;
  }
  // An icon resource of the program: "Name.ico" is the resource "NAME.ICO" or "NAME_ICO"; a
  // built-in "~Name.ico" is also found without its "~".
  HINSTANCE program = GetModuleHandleW(nullptr);
  std::vector<std::string> bases{Upper(name)};
  if (name.size() > 1 && name[0] == '~') bases.push_back(Upper(name.substr(1)));
  for (const std::string& upper : bases) {
    std::string underscored = upper;
    if (underscored.size() > 4 && underscored[underscored.size() - 4] == '.') underscored[underscored.size() - 4] = '_';
    for (const std::string& n : {upper, underscored}) {
      std::wstring w = Wide(n);
      if (HICON icon = static_cast<HICON>(LoadImageW(program, w.c_str(), IMAGE_ICON, size, size, 0))) return icon;
    }
  }
  return nullptr;
}

}  // namespace rt::win32
