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

#include "platform/core/Layout.h"
#include "platform/store/Table.h"
#include "platform/store/indexed/Pager.h"

namespace rt::store {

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
};

std::string EncodeDesc(const TableDesc& d);
bool DecodeDesc(std::string_view bytes, TableDesc& d);
// Catalog entries of a table: its upper-cased name, a zero byte and a chunk number.
std::string CatalogPrefix(std::string_view tableName);

// Record values.
std::string PackRecord(const void* record, std::size_t length);
bool UnpackRecord(std::string_view packed, void* record, std::size_t length);

std::string RecordKey(std::uint64_t id, std::uint32_t chunk);
std::string BlobKey(std::uint64_t id, int blob, std::uint32_t chunk);

// Keys. Images have a fixed length per key, so that equal values group together and the record
// id that follows orders duplicates by age.
std::size_t KeyImageSize(const RecordLayout& layout, const KeyDecl& key);
std::string KeyImage(const RecordLayout& layout, const KeyDecl& key, const void* record);
bool KeyExcludes(const RecordLayout& layout, const KeyDecl& key, const void* record);
// True when the declaration can be stored (components name fields of the layout).
bool KeyValid(const RecordLayout& layout, const KeyDecl& key);

}  // namespace rt::store
