/*
 * Turns table descriptors, records and keys into the byte strings that the trees hold, and back.
 * EncodeDesc and DecodeDesc mirror each other over Writer and Reader, so a change to the fields of
 * one needs the same change in the other. Record bytes go in through PackRecord and come back
 * through UnpackRecord, or through UnpackForLook with a RecordShape built beforehand. KeyImage
 * spells values so that memcmp puts them in order, and KeyLastNumber undoes that spelling for a
 * last number. The functions share no state; layouts and buffers come from the caller.
 */
#include "platform/store/indexed/Catalog.h"

#include <algorithm>
#include <cstring>

#include "platform/core/Text.h"

namespace rt::store {

namespace {

// 1: the first format; 2 adds the key format.
constexpr std::uint32_t DescFormat = 2;

void PutRef(Writer& w, PageRef r) {
  w.U32(r.pgno);
  w.U64(r.gen);
}
PageRef GetRef(Reader& r) {
  PageRef p;
  p.pgno = static_cast<std::uint32_t>(r.U32());
  p.gen = r.U64();
  return p;
}

// The width of a component in the padded image. A CString leaves out one byte for its terminator,
// so a size of 20 gives 19. KeyImage and KeyLastNumber must both count with these widths, or they
// disagree on where an image is cut.
std::size_t FieldImageSize(const FieldDecl& f) {
  switch (f.type) {
    case FieldType::Real: return 8;
    case FieldType::CString: return f.size > 0 ? f.size - 1 : 0;
    default: return f.size;
  }
}

}  // namespace

std::string EncodeDesc(const TableDesc& d) {
  Writer w;
  w.U32(DescFormat);
  w.Bytes(d.name);
  w.U32(d.id);
  w.U32(static_cast<std::uint32_t>(d.version));
  w.U32(d.length);
  w.Var(d.fields.size());
  for (const auto& f : d.fields) {
    w.Bytes(f.name);
    w.U8(static_cast<std::uint8_t>(f.type));
    w.U32(f.offset);
    w.U32(f.size);
  }
  w.Var(d.keys.size());
  for (const auto& k : d.keys) {
    w.Bytes(k.name);
    w.Bytes(k.description);
    w.U32(k.flags);
    w.Var(k.components.size());
    for (int c : k.components) w.U32(static_cast<std::uint32_t>(c));
  }
  w.U32(d.blobs);
  w.U64(d.records);
  w.U64(d.nextId);
  PutRef(w, d.recordsRoot);
  PutRef(w, d.blobsRoot);
  // The roots carry no count of their own: DecodeDesc reads one for each key, so keyRoots must be
  // as long as keys.
  for (const auto& r : d.keyRoots) PutRef(w, r);
  w.U8(static_cast<std::uint8_t>(d.keyFormat));
  return w.out;
}

// Fills `d` as it reads, so after a false return `d` may hold part of the descriptor and must not
// be used.
bool DecodeDesc(std::string_view bytes, TableDesc& d) {
  Reader r(bytes);
  std::uint64_t format = r.U32();
  if (format != 1 && format != DescFormat) return false;
  d.name = std::string(r.Bytes());
  d.id = static_cast<std::uint32_t>(r.U32());
  d.version = static_cast<std::int32_t>(r.U32());
  d.length = static_cast<std::uint32_t>(r.U32());
  std::uint64_t nf = r.Var();
  if (!r.ok() || nf > 10000 || d.length > (16u << 20)) return false;
  d.fields.clear();
  for (std::uint64_t i = 0; i < nf && r.ok(); ++i) {
    FieldDecl f;
    f.name = std::string(r.Bytes());
    auto type = r.U8();
    if (type > static_cast<std::uint8_t>(FieldType::Group)) return false;
    f.type = static_cast<FieldType>(type);
    f.offset = static_cast<std::uint32_t>(r.U32());
    f.size = static_cast<std::uint32_t>(r.U32());
    // Added in 64 bits, so that an offset near the top of 32 bits cannot wrap and pass the check.
    if (std::uint64_t{f.offset} + f.size > d.length) return false;
    d.fields.push_back(std::move(f));
  }
  std::uint64_t nk = r.Var();
  if (!r.ok() || nk > 1000) return false;
  d.keys.clear();
  for (std::uint64_t i = 0; i < nk && r.ok(); ++i) {
    KeyDecl k;
    k.name = std::string(r.Bytes());
    k.description = std::string(r.Bytes());
    k.flags = static_cast<unsigned>(r.U32());
    std::uint64_t nc = r.Var();
    if (nc > 1000) return false;
    for (std::uint64_t c = 0; c < nc && r.ok(); ++c) {
      auto comp = r.U32();
      if (comp < 1 || comp > nf) return false;
      k.components.push_back(static_cast<int>(comp));
    }
    d.keys.push_back(std::move(k));
  }
  d.blobs = static_cast<std::uint32_t>(r.U32());
  d.records = r.U64();
  d.nextId = r.U64();
  d.recordsRoot = GetRef(r);
  d.blobsRoot = GetRef(r);
  d.keyRoots.clear();
  // A failed reader gives zeros here; the ok() at the end rejects them.
  for (std::uint64_t i = 0; i < nk; ++i) d.keyRoots.push_back(GetRef(r));
  // A descriptor of format 1 ends before the key format, so the member's default (Trimmed) must be
  // replaced by what its keys really use.
  d.keyFormat = KeyFormat::Padded;
  if (format >= 2) {
    auto keyFormat = r.U8();
    if (keyFormat > static_cast<std::uint8_t>(KeyFormat::Trimmed)) return false;
    d.keyFormat = static_cast<KeyFormat>(keyFormat);
  }
  // Bytes left over mean a damaged descriptor. left() is also 0 after a failed read, so ok() has
  // to be asked too.
  return r.ok() && r.left() == 0 && d.blobs <= 255;
}

std::string CatalogPrefix(std::string_view tableName) {
  std::string p = Upper(tableName);
  // The zero byte ends the name, so that the prefix of table AB does not also match the entries of
  // table ABC.
  p += '\0';
  return p;
}

// Run-length packing: [0][length][bytes] for literal bytes, [1][length][byte] for a run.
SecretString PackRecord(const void* record, std::size_t length) {
  const auto* p = static_cast<const unsigned char*>(record);
  Writer w;
  // Room for the worst case, so that no copy of the record is left behind by a growing buffer.
  w.out.reserve(2 * length + 32);
  std::size_t i = 0, literal = 0;
  // Writes the bytes from `literal` up to `end` as one literal part, or nothing when there are
  // none. It does not move `literal`; the loop does that once the run is written.
  auto flushLiteral = [&](std::size_t end) {
    if (literal == end) return;
    w.U8(0);
    w.Var(end - literal);
    w.out.append(reinterpret_cast<const char*>(p + literal), end - literal);
  };
  while (i < length) {
    std::size_t j = i + 1;
    // Long runs (the padding of texts) are passed eight bytes at a time.
    const std::uint64_t same = 0x0101010101010101ull * p[i];
    // The byte is repeated through a word (20h gives 2020202020202020h) and compared by memcpy, as
    // p + j need not be aligned. The loop after it takes the bytes that do not fill a matching
    // word.
    for (std::uint64_t word; j + 8 <= length && (std::memcpy(&word, p + j, 8), word == same);) j += 8;
    while (j < length && p[j] == p[i]) ++j;
    // A short run costs three bytes, and splitting a literal costs two more for the next part's
    // head, so six is the first length that gains. "AB" and ten blanks become
    // [0][2]AB[1][10][20h], 7 bytes for 12.
    if (j - i >= 6) {
      flushLiteral(i);
      w.U8(1);
      w.Var(j - i);
      w.U8(p[i]);
      literal = j;
    }
    i = j;
  }
  flushLiteral(length);
  SecretString packed(w.out);
  WipeText(w.out);
  return packed;
}

// Walks the parts and adds up their lengths without writing anything.
bool PackedFits(std::string_view packed, std::size_t length) {
  Reader r(packed);
  std::size_t at = 0;
  while (r.left() > 0) {
    auto kind = r.U8();
    std::uint64_t n = r.Var();
    // Compared with the room left, not as at + n, which a huge n could overflow. `at` never passes
    // `length`, so the subtraction cannot wrap.
    if (!r.ok() || n > length - at) return false;
    if (kind == 0) r.Raw(static_cast<std::size_t>(n));
    else if (kind == 1) r.U8();
    else return false;
    at += static_cast<std::size_t>(n);
  }
  return r.ok() && at == length;
}

bool UnpackRecord(std::string_view packed, void* record, std::size_t length) {
  // The whole input is checked first, which keeps the record untouched on failure and lets the
  // loop below copy without checks.
  if (!PackedFits(packed, length)) return false;
  auto* out = static_cast<unsigned char*>(record);
  Reader r(packed);
  std::size_t at = 0;
  while (r.left() > 0) {
    auto kind = r.U8();
    auto n = static_cast<std::size_t>(r.Var());
    if (kind == 0) {
      std::string_view bytes = r.Raw(n);
      std::memcpy(out + at, bytes.data(), n);
    } else {
      auto b = static_cast<unsigned char>(r.U8());
      std::memset(out + at, b, n);
    }
    at += n;
  }
  return true;
}

RecordShape::RecordShape(const RecordLayout& layout) {
  std::vector<Run> others;
  for (int i = 1; i <= layout.Count(); ++i) {
    const FieldDecl& f = layout.Field(i);
    sizes.push_back(f.size);
    if (f.type == FieldType::String && f.size > 0)
      texts.push_back({static_cast<std::uint32_t>(i - 1), f.offset, f.offset + f.size});
    else if (f.size > 0)
      others.push_back({f.offset, f.size});
  }
  // UnpackForLook walks texts and blank runs side by side in one pass, which needs the texts in
  // order of their ends.
  std::sort(texts.begin(), texts.end(), [](const Text& a, const Text& b) { return a.end < b.end; });
  std::sort(others.begin(), others.end(), [](const Run& a, const Run& b) { return a.start < b.start; });
  for (const Run& r : others) {
    // Ranges that touch or overlap become one: {0,4} and {4,4} give {0,8}. The max keeps a range
    // that holds the next one whole, so {0,10} and {2,3} stay {0,10}.
    if (!keep.empty() && keep.back().start + keep.back().count >= r.start)
      keep.back().count = std::max(keep.back().start + keep.back().count, r.start + r.count) - keep.back().start;
    else
      keep.push_back(r);
  }
}

// Checks and writes in the same pass, unlike UnpackRecord, so a false return can leave the record
// partly written.
bool UnpackForLook(std::string_view packed, void* record, std::size_t length, const RecordShape& shape,
                   std::vector<Run>& blanks, std::vector<std::uint32_t>& used) {
  auto* out = static_cast<unsigned char*>(record);
  blanks.clear();
  Reader r(packed);
  std::size_t at = 0, k = 0;
  while (r.left() > 0) {
    auto kind = r.U8();
    std::uint64_t n = r.Var();
    if (!r.ok() || n > length - at) return false;
    if (kind == 0) {
      std::string_view bytes = r.Raw(static_cast<std::size_t>(n));
      if (!r.ok()) return false;
      std::memcpy(out + at, bytes.data(), bytes.size());
    } else if (kind == 1) {
      auto b = static_cast<unsigned char>(r.U8());
      if (!r.ok()) return false;
      if (b != ' ') {
        std::memset(out + at, b, static_cast<std::size_t>(n));
      } else {
        const auto start = static_cast<std::uint32_t>(at), end = static_cast<std::uint32_t>(at + n);
        blanks.push_back({start, end - start});
        // Blanks that other fields than texts hold are written.
        while (k < shape.keep.size() && shape.keep[k].start + shape.keep[k].count <= start) ++k;
        // `j` runs ahead while `k` stays, because a kept range can reach past this run into the
        // next one. For blanks in [10, 30) and a kept range {25, 10}, only bytes 25 to 29 are
        // written.
        for (std::size_t j = k; j < shape.keep.size() && shape.keep[j].start < end; ++j) {
          std::uint32_t from = std::max(start, shape.keep[j].start);
          std::uint32_t to = std::min(end, shape.keep[j].start + shape.keep[j].count);
          std::memset(out + from, ' ', to - from);
        }
      }
    } else {
      return false;
    }
    at += static_cast<std::size_t>(n);
  }
  if (!r.ok() || at != length) return false;
  // Each text's last byte: in a run of blanks, the text ends before the run (and the few blanks
  // before it); else at its last byte that is not a blank.
  used.assign(shape.sizes.begin(), shape.sizes.end());
  std::size_t b = 0;
  for (const auto& t : shape.texts) {
    std::uint32_t end = t.end;
    while (b < blanks.size() && blanks[b].start + blanks[b].count < end) ++b;
    // The first run that ends at or after the text's end covers its last byte if it starts before
    // that end. A text in [10, 30) with blanks from 15 ends at 15, so 5 bytes are in use at most;
    // a run that starts before the text leaves 0.
    if (b < blanks.size() && blanks[b].start < end) end = std::max(t.offset, blanks[b].start);
    while (end > t.offset && out[end - 1] == ' ') --end;
    used[t.field] = end - t.offset;
  }
  return true;
}

// Big-endian numbers make memcmp order the numeric order, so a record's chunks lie together and in
// sequence.
std::string RecordKey(std::uint64_t id, std::uint32_t chunk) {
  std::string k;
  AppendBE(k, id, 8);
  AppendBE(k, chunk, 2);
  return k;
}

std::string BlobKey(std::uint64_t id, int blob, std::uint32_t chunk) {
  std::string k;
  AppendBE(k, id, 8);
  // The BLOB number gets a single byte, which is enough for the 255 that DecodeDesc allows.
  k += static_cast<char>(blob);
  AppendBE(k, chunk, 4);
  return k;
}

// KeyImage looks up its components without checking them, so a declaration has to pass here first.
bool KeyValid(const RecordLayout& layout, const KeyDecl& key) {
  if (key.components.empty()) return false;
  for (int c : key.components)
    if (c < 1 || c > layout.Count()) return false;
  return true;
}

namespace {

// A text component without its padding (KeyFormat::Trimmed): `t` is upper-cased, cut and has no
// trailing blanks.
void AppendTrimmed(std::string& img, std::string_view t) {
  std::size_t i = 0;
  while (i < t.size()) {
    std::size_t j = i;
    while (t[j] == ' ') ++j;  // t ends in a byte that is not a blank
    const auto c = static_cast<unsigned char>(t[j]);
    if (c > ' ') {
      img.append(t.data() + i, j + 1 - i);
    } else {
      // 01h sorts below the end mark 02h, as a byte below the blank sorts below padding. The count
      // comes before the byte because more blanks sort higher: a tab right after "A" gives 41h 01h
      // 00h 00h 09h, and after two blanks 41h 01h 00h 02h 09h.
      img += '\x01';
      AppendBE(img, j - i, 2);
      img += static_cast<char>(c);
    }
    i = j + 1;
  }
  // The mark lies below the blank, so "A" (41h 02h) sorts before "A B" (41h 20h 42h 02h). An empty
  // text is the mark alone.
  img += '\x02';
}

}  // namespace

std::string KeyImage(const RecordLayout& layout, const KeyDecl& key, const void* record, KeyFormat format) {
  std::string img;
  const auto* base = static_cast<const unsigned char*>(record);
  std::size_t at = 0;  // where the component starts in the padded image
  for (int c : key.components) {
    if (at >= MaxKeyImage) break;
    const FieldDecl& f = layout.Field(c);
    const std::size_t width = FieldImageSize(f);
    // Both formats cut values at the same place, counted in padded bytes. After a component 1000
    // wide, one 100 wide gives only its first 24 bytes.
    const std::size_t budget = std::min(width, MaxKeyImage - at);  // the padded image's cut
    at += width;
    const unsigned char* p = base + f.offset;
    const std::size_t before = img.size();
    switch (f.type) {
      case FieldType::Byte:
      case FieldType::UShort:
      case FieldType::ULong: AppendBE(img, GetLE(p, static_cast<int>(f.size)), static_cast<int>(f.size)); break;
      case FieldType::Short:
      case FieldType::Long:
      case FieldType::Date:
      case FieldType::Time: {
        int bits = static_cast<int>(f.size) * 8;
        // Flipping the sign bit puts negative numbers first: in two bytes -1 becomes 7FFFh, 0
        // becomes 8000h and 1 becomes 8001h.
        AppendBE(img, GetLE(p, static_cast<int>(f.size)) ^ (std::uint64_t{1} << (bits - 1)), static_cast<int>(f.size));
        break;
      }
      case FieldType::Real: {
        double d;
        std::memcpy(&d, p, 8);
        if (d == 0) d = 0;  // -0 and 0 are one value
        std::uint64_t u;
        std::memcpy(&u, &d, 8);
        // Negative numbers have all bits inverted, so that a larger magnitude sorts lower; the
        // others get the top bit and sort above them.
        u = (u >> 63) ? ~u : (u | 0x8000000000000000ull);
        AppendBE(img, u, 8);
        break;
      }
      case FieldType::String:
      case FieldType::Group:
      case FieldType::CString: {
        std::string_view text(reinterpret_cast<const char*>(p), f.size);
        if (f.type == FieldType::CString) text = text.substr(0, strnlen(text.data(), f.size));
        std::string up = Upper(Clip(text));
        up.resize(std::min(up.size(), budget));
        if (format == KeyFormat::Padded) {
          up.resize(width, ' ');
          img += up;
        } else {
          // The cut to the budget can leave blanks at the end again, and AppendTrimmed would run
          // past a text that ends in one.
          AppendTrimmed(img, Clip(up));
        }
        // Skips the cut after the switch, which counts padded bytes and could take the end mark
        // off.
        continue;
      }
    }
    img.resize(before + std::min(img.size() - before, budget));
  }
  if (format == KeyFormat::Padded && img.size() > MaxKeyImage) img.resize(MaxKeyImage);
  return img;
}

bool KeyLastNumber(const RecordLayout& layout, const KeyDecl& key, std::string_view entry, std::int64_t& value) {
  if (key.components.empty()) return false;
  std::size_t at = 0;
  for (std::size_t i = 0; i + 1 < key.components.size(); ++i) at += FieldImageSize(layout.Field(key.components[i]));
  const FieldDecl& f = layout.Field(key.components.back());
  const std::size_t width = FieldImageSize(f);
  if (at + width > MaxKeyImage || entry.size() < width + 8 || width == 0 || width > 8) return false;
  // Counted from the entry's end, since trimmed texts before the number vary in length. For a
  // ULong the value starts 12 bytes from the end: 4 of its own and 8 of the record id.
  std::uint64_t u = GetBE(entry, entry.size() - 8 - width, static_cast<int>(width));
  switch (f.type) {
    case FieldType::Byte:
    case FieldType::UShort:
    case FieldType::ULong: value = static_cast<std::int64_t>(u); return true;
    case FieldType::Short:
    case FieldType::Long:
    case FieldType::Date:
    case FieldType::Time: {
      const int bits = static_cast<int>(width) * 8;
      u ^= std::uint64_t{1} << (bits - 1);
      // Fills the upper bits of a narrow negative number: a two-byte 7FFFh turns back into FFFFh
      // and then -1. At 64 bits there is nothing to fill, and the shift would be undefined.
      if (bits < 64 && (u >> (bits - 1)) & 1) u |= ~std::uint64_t{0} << bits;  // negative
      value = static_cast<std::int64_t>(u);
      return true;
    }
    case FieldType::Real: {
      u = (u >> 63) ? (u & 0x7FFFFFFFFFFFFFFFull) : ~u;
      double d;
      std::memcpy(&d, &u, 8);
      // Written so that NaN fails it too; converting NaN or a number outside the 64-bit range is
      // undefined. A fraction is dropped: 2.5 gives 2.
      if (!(d >= -9.2e18 && d <= 9.2e18)) return false;
      value = static_cast<std::int64_t>(d);
      return true;
    }
    default: return false;
  }
}

// One component that is neither blank nor zero is enough to keep the record in the key.
bool KeyExcludes(const RecordLayout& layout, const KeyDecl& key, const void* record) {
  if (!key.ExcludesBlank()) return false;
  for (int c : key.components)
    if (!layout.IsBlankOrZero(record, c)) return false;
  return true;
}

}  // namespace rt::store
