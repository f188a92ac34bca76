#pragma once
// The saved-query file: by default "QUERIES.TPS" in the current folder, one file of three
// tables: the saved queries (KQQW_Queries), their conditions (KQQW_Elements) and the registry
// of the callers' fields (KQQW_Fields). The file is sealed with the owner key the caller handed
// over (KQ_SETQWOWNER): a condition may hold a password or part of one.
//
// Each table has one record buffer for the whole library (KQQW_QR, KQQW_EL, KQQW_FD) and a use
// count shared by every window and routine of the library: a user opens the table when the count
// is 0 and the last user closes it (TableUse).

#include <string>

#include "platform/core/Fields.h"
#include "platform/core/Layout.h"

namespace rt {
class Table;
}

namespace tamsel {

struct QueryRecord {
  rt::Long QUERYNO;                 // 1, 2, 3 ...
  rt::String<30> CLASSNAME;         // the caller's class, in capitals
  rt::String<60> DESCRIPTION;
  rt::Byte MANUAL;                  // typed by hand: no conditions
  rt::Byte INVALID;                 // a field of a condition left the caller's field list
  rt::String<1024> QUERYSTRING;     // the filter
  static const rt::RecordLayout& Layout();
};

struct ElementRecord {
  rt::Long QUERYNO;
  rt::Long FIELDPOINTER;            // registry number of the field; -1 when it has gone
  rt::Long CMPPOINTER;              // the other field's, for a comparison of two fields; else 0
  rt::String<3> CONJUNCTION;        // "AND", "OR", blank on the last condition
  rt::String<80> VALUE;
  rt::Byte MATCHTYPE;
  rt::Byte OPCODE;                  // comparison code 1 to 12; 0 unknown
  rt::Byte EXPRESSION;              // VALUE is an expression
  static const rt::RecordLayout& Layout();
};

struct FieldRecord {
  rt::String<30> CLASSNAME;
  rt::Byte FIELDTYPE;
  rt::String<80> FIELDNAME;         // the name, or the description for field type 1, in capitals
  rt::Short FIELDPOINTER;
  static const rt::RecordLayout& Layout();
};

// The older layout of the conditions, read only to convert it.
struct OldElementRecord {
  rt::Long QUERYNO;
  rt::Long FIELDPOINTER;
  rt::Long CMPPOINTER;
  rt::String<3> CONJUNCTION;
  rt::String<80> VALUE;
  rt::Byte MATCHTYPE;
  rt::String<40> OPERATOR;          // the comparison's name
  rt::Byte EXPRESSION;
  static const rt::RecordLayout& Layout();
};

// The record buffers.
extern QueryRecord KQQW_QR;
extern ElementRecord KQQW_EL;
extern FieldRecord KQQW_FD;

// The tables; their names follow the built names at each open.
rt::Table& KQQW_Queries();
rt::Table& KQQW_Elements();
rt::Table& KQQW_Fields();
// Keys.
enum : int { KQQW_QR_BYQUERYNO = 1, KQQW_QR_BYCLASSNAME = 2 };
enum : int { KQQW_EL_BYQUERYNO = 1 };
enum : int { KQQW_FD_BYCLASSNAME = 1 };

// The full names: base + table label, base being the folder of $KQQW:FilePath (with "\"), the
// file ($KQQW:FileName, else "QUERIES.TPS") and "\!".
std::string QueriesTableName();
std::string ElementsTableName();
std::string FieldsTableName();
// KQ_SETQWFILEPATHS with the mode given and no variables.
void BuildQueryFileNames(std::uint8_t mode);

// One use of a table through its count: the first user opens it (OpenTable), the last closes it.
// The elements table converts the older layout of its conditions first when it meets it.
class TableUse {
 public:
  explicit TableUse(rt::Table& table);
  ~TableUse();
  TableUse(const TableUse&) = delete;
  TableUse& operator=(const TableUse&) = delete;
  // True when the table is open for this user (else the failure has been reported).
  bool Ok() const { return ok_; }
  explicit operator bool() const { return ok_; }

 private:
  rt::Table& table_;
  bool ok_ = false;
};
// The use count of a table.
int& UsersOf(rt::Table& table);

// Converts an elements table stored in the older layout into the current one (the table is
// closed); reports a failure and leaves the old table as it was.
void ConvertOldElements();

// A comparison code from its name as the older layout kept it; 0 for an unknown name.
int OperatorCode(std::string_view name);

}  // namespace tamsel
