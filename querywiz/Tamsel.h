#pragma once
// The exported operations and variables of the query wizard library Tamsel, as its callers see
// them. Texts cross the boundary as zero-terminated UTF-8. An optional parameter that the caller
// omits is a null pointer: omitted is a state of its own, never the same as a given 0 or blank.
// A text the library writes back (the caller's query, a description) is the caller's fixed field,
// handed over as an rt::TextRef, so that the library knows its declared size.
//
// The library runs on the caller's thread; its windows are modal there. Only one of its
// operations runs at a time in a process (it keeps one record buffer of its saved-query table).

#include <cstdint>

#include "platform/core/Fields.h"
#include "platform/core/Layout.h"
#include "platform/core/Queue.h"

namespace rt {
class View;
}

// ---- The field list: the fields a caller's users may query (KQQW:FIELDSQUEUE), 424 bytes a row.
struct KQQW_FIELDSQUEUE {
  rt::String<40> QWFLDDESC;        // the field's description, shown to the user
  rt::Short QWFLDQPOINTER;         // its rank by description, ignoring case (1 = first)
  rt::Short QWFLDFIELDPOINTER;     // its number in the field registry; -1 while unknown
  rt::Byte QWFLDFIELDTYPE;         // 1: the registry knows it by its description, else by its name
  rt::String<60> QWFLDNAME;        // the name filter texts write ("PAS:Category")
  rt::String<20> QWFLDPICTURE;     // the picture of its values
  rt::UShort QWFLDLENGTH;          // the longest value a user may enter
  rt::Byte QWFLDDATATYPE;          // 1 text, 2 number, date or time
  rt::Byte QWFLDCONTROL;           // 1 an entry, 2 a check box, 3 a choice of QWFLDOPTIONS
  rt::String<40> QWFLDLOOKUP;      // expression the lookup button evaluates; blank for none
  rt::String<255> QWFLDOPTIONS;    // the check box's text, or the choices ("a|b|c")

  static const rt::RecordLayout& Layout() {
    static const rt::RecordLayout layout(
        "KQQW",
        {RT_FIELD(KQQW_FIELDSQUEUE, QWFLDDESC), RT_FIELD(KQQW_FIELDSQUEUE, QWFLDQPOINTER),
         RT_FIELD(KQQW_FIELDSQUEUE, QWFLDFIELDPOINTER), RT_FIELD(KQQW_FIELDSQUEUE, QWFLDFIELDTYPE),
         RT_FIELD(KQQW_FIELDSQUEUE, QWFLDNAME), RT_FIELD(KQQW_FIELDSQUEUE, QWFLDPICTURE),
         RT_FIELD(KQQW_FIELDSQUEUE, QWFLDLENGTH), RT_FIELD(KQQW_FIELDSQUEUE, QWFLDDATATYPE),
         RT_FIELD(KQQW_FIELDSQUEUE, QWFLDCONTROL), RT_FIELD(KQQW_FIELDSQUEUE, QWFLDLOOKUP),
         RT_FIELD(KQQW_FIELDSQUEUE, QWFLDOPTIONS)},
        sizeof(KQQW_FIELDSQUEUE));
    return layout;
  }
};
using KQQW_FieldsQueue = rt::Queue<KQQW_FIELDSQUEUE>;

// ---- A caller's list of saved queries (KQQW:QUERIESQUEUE), 125 bytes a row.
struct KQQW_QUERIESQUEUE {
  rt::String<60> QWQRYDESC;
  rt::Long QWQRYNO;                // 0 for the two fixed rows
  rt::String<61> QWQRYSORTKEY;

  static const rt::RecordLayout& Layout() {
    static const rt::RecordLayout layout(
        "KQQWQ",
        {RT_FIELD(KQQW_QUERIESQUEUE, QWQRYDESC), RT_FIELD(KQQW_QUERIESQUEUE, QWQRYNO),
         RT_FIELD(KQQW_QUERIESQUEUE, QWQRYSORTKEY)},
        sizeof(KQQW_QUERIESQUEUE));
    return layout;
  }
};
using KQQW_QueriesQueue = rt::Queue<KQQW_QUERIESQUEUE>;

// Results of the field-block parser (KQ_ADDFIELDSQUEUEDATA): 0 fine, -2 the block does not end
// with its record mark, -1 a record with more or fewer than nine field texts.
inline constexpr std::int32_t FieldBlockBadEnd = -2;
inline constexpr std::int32_t FieldBlockBadRecord = -1;
// The field block's separators: after each of a record's nine field texts, and after a record.
inline constexpr char FieldBlockFieldMark = '\xA6';
inline constexpr char FieldBlockRecordMark = '\xAB';

// Directions of KQ_QWNAVIGATE.
enum : std::uint8_t { NavigateFirst = 1, NavigatePrevious = 2, NavigateNext = 3, NavigateLast = 4 };

// The results of KQ_QWIZARD in $KQQW:Response: 0 cancelled, n > 0 the saved query n was applied.
inline constexpr std::int32_t WizardUnsavedQuery = -1;   // an unsaved query was applied
inline constexpr std::int32_t WizardJoinedQuery = -2;    // the new query was joined into the caller's

#if defined(_WIN32) && !defined(TAMSEL_BUILDING)
#define TAMSEL_DATA __declspec(dllimport)
#else
#define TAMSEL_DATA
#endif

extern "C" {

// ---- Exported variables (the .def file gives them their names $KQQW:Response, $KQQW:FilePath
// and $KQQW:FileName).
// The result of the last KQ_QWIZARD.
TAMSEL_DATA extern std::int32_t KQQW_Response;
// The folder and the file of the saved queries; blank: the current folder and "QUERIES.TPS".
TAMSEL_DATA extern rt::String<100> KQQW_FilePath;
TAMSEL_DATA extern rt::String<12> KQQW_FileName;

// ---- Display texts and the file's key.
// Stores a display text under its id, cut or blank-padded to the id's width; the font-size ids
// (72, 74, 76, 78, 80, 219, 244) store the text's numeric value (0 to 255) instead. Unknown ids
// are ignored.
void KQ_SETQWDISPLAYTEXT(std::int32_t id, const char* text);
// The owner key that seals the saved-query file (it holds values of the caller's records, such as
// a password or part of one). Takes effect at the file's next open; a blank or null key leaves
// the file unsealed.
void KQ_SETQWOWNER(const char* key);

// ---- The field list.
// Appends the records of a field block to `fields`; does nothing while *err is not 0, so several
// blocks can be added in a row and *err tested once. On an error *err says which (above) and
// `fields` is emptied, with its buffer cleared.
void KQ_ADDFIELDSQUEUEDATA(KQQW_FieldsQueue* fields, std::int32_t* err, const char* block);
// Numbers the rows, binds them to the field registry of `className` and brings the registry and
// the class's saved queries up to date: a field that left the list marks the saved queries that
// use it invalid. Reports its own failures.
void KQ_INITFIELDSQUEUE(KQQW_FieldsQueue* fields, const char* className);

// ---- The saved-query store.
// Remembers the caller's folder and file-name variables (either may be omitted) and builds the
// table names from them: mode omitted or 0 builds now; mode 2 forgets the remembered variables;
// any other mode builds only when the names were never built or variables are remembered. The
// variables must live as long as the library may build the names again.
void KQ_SETQWFILEPATHS(const std::uint8_t* mode, rt::TextRef* path, rt::TextRef* fileName);
// The filter text of saved query `queryNo` into *query (blank when there is none); the query's
// record stays in the library's buffer.
void KQ_GETQUERY(std::int32_t queryNo, rt::TextRef* query);
// Deletes saved query `queryNo` with its conditions after the user confirmed; 1 when deleted.
std::uint8_t KQ_DELETEQUERY(std::int32_t queryNo, const std::uint8_t* unused);
// Fills `queries` with the saved queries of a class, after the row "All Records" (and "Custom
// Query..." when addCustom is given and not 0).
void KQ_FILLQWQUEUE(KQQW_QueriesQueue* queries, const char* className, const std::uint8_t* addCustom);

// ---- Queries at run time.
// Replaces the first occurrence of `token` in *query (ignoring case) by `value` as a quoted
// constant. A query that would no longer fit is left as it was.
void KQ_QWPARSE(const char* token, const char* value, rt::TextRef* query);
// Moves `view`'s current record to the first, previous, next or last record that meets `query`
// (with a record of `childView` meeting `linkCondition` and the query, when a child view is
// given); 1 when one was found. A progress window shows while the search takes long.
std::uint8_t KQ_QWNAVIGATE(rt::View* view, const char* linkCondition, const char* query, std::uint8_t direction,
                           rt::View* childView, std::int32_t childKey, const char* startPosition);
// 1 when `childView` (in the order of `childKey`) holds a record that meets
// "(linkCondition) AND (query)".
std::uint8_t KQ_CHILDQUERY(rt::View* childView, std::int32_t childKey, const char* linkCondition, const char* query);

// ---- The wizard and its dialogs.
// The query wizard: lets the user build, save, pick or join a filter over `fields`. The result is
// in KQQW_Response; *query receives the new filter when it is not 0.
void KQ_QWIZARD(KQQW_FieldsQueue* fields, const char* className, rt::TextRef* query, rt::TextRef* description,
                const std::uint8_t* skipSelection, const std::uint8_t* hideManual, const std::int32_t* queryNo,
                const std::uint8_t* allowJoin);
// "Query Options": 1 pick a saved query, 2 create one, 3 apply none, 0 closed without a choice.
std::uint8_t KQ_QWPREACTION();

}  // extern "C"
