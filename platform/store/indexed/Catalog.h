#pragma once
// What the catalog says about a table (its descriptor), and how records and keys are turned into
// the bytes of the trees.
//
// Trees of a table:
//   records  key: record id (8, big-endian) + chunk (2)      value: part of the record value
//   BLOBs    key: record id (8) + BLOB number (1) + chunk (4)  value: part of the BLOB
//   each key key: key image + record id (8)                    value: empty
// A record value is its version (the txn that last wrote it, 8), its length (4) and its bytes
// packed with run-length coding (records are mostly blank padding).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Secret.h"
#include "platform/core/Layout.h"
#include "platform/store/Table.h"
#include "platform/store/indexed/Pager.h"

namespace rt::store {

// How a key's entries spell its text components. Padded: upper-cased and padded with blanks to
// the field's width (files of the first format). Trimmed: the same order without the padding:
// blanks before a byte above the blank as they are, a byte below the blank as 01h, the count of
// blanks before it (2 bytes) and the byte, and 02h for the blanks up to the field's end. Each
// component so ends where it ends, equal values group together and the order is the padded one.
enum class KeyFormat : std::uint8_t { Padded = 0, Trimmed = 1 };

struct TableDesc {
  std::string name;         // as created
  std::uint32_t id = 0;
  std::int32_t version = 0;
  std::uint32_t length = 0;
  std::vector<FieldDecl> fields;
  std::vector<KeyDecl> keys;
  std::uint32_t blobs = 0;
  std::uint64_t records = 0;
  std::uint64_t nextId = 1;
  PageRef recordsRoot;
  PageRef blobsRoot;
  std::vector<PageRef> keyRoots;
  KeyFormat keyFormat = KeyFormat::Trimmed;
};

std::string EncodeDesc(const TableDesc& d);
bool DecodeDesc(std::string_view bytes, TableDesc& d);
// Catalog entries of a table: its upper-cased name, a zero byte and a chunk number.
std::string CatalogPrefix(std::string_view tableName);

// Record values.
SecretString PackRecord(const void* record, std::size_t length);
// True when packed bytes unpack to exactly `length` bytes.
bool PackedFits(std::string_view packed, std::size_t length);
// Unpacks; nothing is written when the bytes do not fit.
bool UnpackRecord(std::string_view packed, void* record, std::size_t length);
// What a quick look at a record's fields needs to know of its layout.
struct RecordShape {
  struct Text {
    std::uint32_t field, offset, end;  // field number less one, its bytes [offset, end)
  };
  std::vector<Text> texts;  // the text fields (STRING), by their end
  std::vector<Run> keep;    // the bytes of every other field, in ascending order
  std::vector<std::uint32_t> sizes;  // of every field
  explicit RecordShape(const RecordLayout& layout);
};

// Unpacks a record for a look at its fields (a view's check): runs of blanks are listed in
// `blanks` and written only where other fields than texts lie, so the blanks that pad texts
// cost nothing; `used` then gets the bytes in use of each field (by number less one): a text
// field's bytes before its trailing blanks, every other field's size. Text bytes past those are
// undefined. False when the bytes do not unpack to exactly `length` bytes.
bool UnpackForLook(std::string_view packed, void* record, std::size_t length, const RecordShape& shape,
                   std::vector<Run>& blanks, std::vector<std::uint32_t>& used);

std::string RecordKey(std::uint64_t id, std::uint32_t chunk);
std::string BlobKey(std::uint64_t id, int blob, std::uint32_t chunk);

// Keys. An image spells every component so that it ends where it ends: equal values group
// together and the record id that follows orders duplicates by age. The image of a key's leading
// components is the leading part of the images of every record with those values. Values are cut
// where their padded image would pass MaxKeyImage bytes.
std::string KeyImage(const RecordLayout& layout, const KeyDecl& key, const void* record, KeyFormat format);
bool KeyExcludes(const RecordLayout& layout, const KeyDecl& key, const void* record);
// The value of a key's last component when it is a number and its entry (image and record id)
// holds it whole; false otherwise (the caller reads the record then).
bool KeyLastNumber(const RecordLayout& layout, const KeyDecl& key, std::string_view entry, std::int64_t& value);
// True when the declaration can be stored (components name fields of the layout).
bool KeyValid(const RecordLayout& layout, const KeyDecl& key);

}  // namespace rt::store
