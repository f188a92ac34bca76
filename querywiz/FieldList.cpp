// The field list: a caller's fields from a delimited block, and their stable numbers in the
// field registry of the caller's class. Saved conditions refer to fields by those numbers, so a
// saved query survives changes of the caller's list; one whose field has gone is marked invalid.
#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Errors.h"
#include "platform/core/Text.h"
#include "platform/core/Value.h"
#include "platform/store/Table.h"
#include "platform/ui/Dialogs.h"
#include "querywiz/QueryFiles.h"
#include "querywiz/Tamsel.h"

namespace tamsel {

namespace {

// Row positions are stored as 16-bit signed numbers, which end at 32767; this limit stays below
// that.
constexpr int MaxFields = 30000;

// The number is the field's place within a block record, from 1 to 9. Numeric fields are converted
// from text and narrowed to the width of their column.
void SetBlockField(KQQW_FIELDSQUEUE& row, int number, std::string_view text) {
  auto numeric = [&] { return rt::Value(text).ToInteger(); };
  switch (number) {
    case 1: row.QWFLDDESC = text; break;
    case 2: row.QWFLDFIELDTYPE = static_cast<std::uint8_t>(numeric()); break;
    case 3: row.QWFLDNAME = text; break;
    case 4: row.QWFLDPICTURE = text; break;
    case 5: row.QWFLDLENGTH = static_cast<std::uint16_t>(numeric()); break;
    case 6: row.QWFLDDATATYPE = static_cast<std::uint8_t>(numeric()); break;
    case 7: row.QWFLDCONTROL = static_cast<std::uint8_t>(numeric()); break;
    case 8: row.QWFLDLOOKUP = text; break;
    case 9: row.QWFLDOPTIONS = text; break;
    default: break;
  }
}

// The name under which the registry knows a row: its description for field type 1, else its
// name, in capitals.
std::string RegistryName(const KQQW_FIELDSQUEUE& row) {
  // Both the lookup and the stored entry use this name, so a change of case alone does not make a
  // field count as new.
  return rt::Upper(row.QWFLDFIELDTYPE == 1 ? row.QWFLDDESC.Clip() : row.QWFLDNAME.Clip());
}

void SortBy(KQQW_FieldsQueue& fields, const char* order) { fields.Sort(order); }

// Applies a change of the registry: numbers for new rows, saved conditions on removed fields
// marked, the class's entries written anew, all in one transaction over the three tables.
void UpdateFieldRegistry(KQQW_FieldsQueue& fields, const std::string& className, const std::set<int>& removed) {
  // New numbers: the smallest free ones from 1 up (rows are in field-number order, -1 first).
  std::set<int> held;
  // Only numbers of rows still in the list are held. The number of a removed field is free again
  // and may go to a new field below, which is why saved conditions on removed fields must be
  // marked in the same transaction.
  for (int i = 1; i <= fields.Records(); ++i) {
    fields.Get(i);
    if (fields->QWFLDFIELDPOINTER >= 1) held.insert(fields->QWFLDFIELDPOINTER);
  }
  int next = 1;
  // With 1, 2 and 4 held, two new rows get 3 and 5. `next` need not go back, since all numbers
  // below it are taken.
  for (int i = 1; i <= fields.Records(); ++i) {
    fields.Get(i);
    if (fields->QWFLDFIELDPOINTER != -1) continue;
    while (held.count(next)) ++next;
    fields->QWFLDFIELDPOINTER = static_cast<std::int16_t>(next);
    held.insert(next);
    fields.Put();
  }

  TableUse elements(KQQW_Elements());
  if (!elements) return;
  TableUse queries(KQQW_Queries());
  if (!queries) return;

  // KQQW_Fields is not opened here because the caller already holds a TableUse for it.
  rt::Table* const tables[] = {&KQQW_Fields(), &KQQW_Queries(), &KQQW_Elements()};
  bool locked = false;
  // It is all three locks or none: when one is refused, those gained in this round are released
  // before the next try. Keeping them could leave two programs waiting for each other. After ten
  // rounds the update is given up.
  for (int round = 0; round < 10 && !locked; ++round) {
    int held_ = 0;
    for (rt::Table* t : tables) {
      if (t->Lock(1) != 0) break;
      ++held_;
    }
    locked = held_ == 3;
    if (!locked)
      for (int i = 0; i < held_; ++i) tables[i]->Unlock();
  }
  if (!locked) {
    rt::Message("Error Locking Query Wizard Data Files|ERROR - " + rt::ErrorText());
    return;
  }
  // From here on, each way out has to call this, or the tables stay locked.
  auto unlock = [&] {
    for (rt::Table* t : tables) t->Unlock();
  };
  if (rt::BeginTransaction({tables[0], tables[1], tables[2]}, 7) != 0) {
    rt::Message("Error Starting Transaction: " + std::to_string(rt::ErrorCode()) + "-" + rt::ErrorText(),
                "Field List Update Error");
    unlock();
    return;
  }

  const std::string upperClass = rt::Upper(className);
  bool failed = false;
  // Saved conditions on a field that has gone: the field becomes -1, the query invalid.
  if (!removed.empty()) {
    rt::Table& q = KQQW_Queries();
    rt::Table& e = KQQW_Elements();
    KQQW_QR = QueryRecord{};
    KQQW_QR.CLASSNAME = upperClass;
    // Positions of the queries to mark are collected first and the records rewritten after the
    // scan, so the scan does not change the sequence it is reading.
    std::vector<rt::Position> hit;
    for (int rc = q.SetKeyOrderFrom(KQQW_QR_BYCLASSNAME) == 0 ? q.Next() : rt::ErrorCode(); rc == 0; rc = q.Next()) {
      // Queries of one class stand together in this key order, so the first other class name ends
      // the scan.
      if (rt::Upper(KQQW_QR.CLASSNAME.Clip()) != upperClass) break;
      const std::int32_t number = KQQW_QR.QUERYNO;
      bool invalid = false;
      KQQW_EL = ElementRecord{};
      KQQW_EL.QUERYNO = number;
      for (int erc = e.SetKeyOrderFrom(KQQW_EL_BYQUERYNO) == 0 ? e.Next() : rt::ErrorCode(); erc == 0; erc = e.Next()) {
        if (KQQW_EL.QUERYNO != number) break;
        bool changed = false;
        // A condition can refer to two fields, its own and the one it is compared with; either may
        // have gone, so both are checked.
        if (removed.count(KQQW_EL.FIELDPOINTER)) KQQW_EL.FIELDPOINTER = -1, changed = true;
        if (removed.count(KQQW_EL.CMPPOINTER)) KQQW_EL.CMPPOINTER = -1, changed = true;
        if (!changed) continue;
        // One changed condition is enough to make the whole query invalid.
        invalid = true;
        if (e.Put() != 0) failed = true;
      }
      if (invalid) hit.push_back(q.CurrentPosition());
      if (failed) break;
    }
    for (const rt::Position& p : hit) {
      if (failed) break;
      // The scan has moved the record buffer on, so each query is read again by its position
      // before INVALID is set; otherwise Put would write another record's contents.
      if (q.Reget(p) != 0) {
        failed = true;
        break;
      }
      KQQW_QR.INVALID = 1;
      if (q.Put() != 0) failed = true;
    }
  }
  // The class's entries anew.
  rt::Table& f = KQQW_Fields();
  // Each pass positions at the start of the class again and deletes the first entry found, so no
  // position has to survive a Delete. The loop ends at the end of the table, at another class or
  // on an error.
  while (!failed) {
    KQQW_FD = FieldRecord{};
    KQQW_FD.CLASSNAME = upperClass;
    if (f.SetKeyOrderFrom(KQQW_FD_BYCLASSNAME) != 0) {
      failed = true;
      break;
    }
    const int rc = f.Next();
    if (rc == rt::NoRecord || (rc == 0 && rt::Upper(KQQW_FD.CLASSNAME.Clip()) != upperClass)) break;
    if (rc != 0 || f.Delete() != 0) failed = true;
  }
  // Rows that were known before carry their old number into the new entry, so saved conditions on
  // them stay valid although the entry itself is rewritten.
  for (int i = 1; i <= fields.Records() && !failed; ++i) {
    fields.Get(i);
    KQQW_FD = FieldRecord{};
    KQQW_FD.CLASSNAME = upperClass;
    KQQW_FD.FIELDTYPE = fields->QWFLDFIELDTYPE;
    KQQW_FD.FIELDNAME = RegistryName(fields.Buffer());
    KQQW_FD.FIELDPOINTER = fields->QWFLDFIELDPOINTER;
    if (f.Add() != 0) failed = true;
  }
  // An error in any step above sets `failed`, and then neither the marks nor the new entries are
  // kept.
  if (failed) {
    rt::RollbackTransaction();
  } else if (rt::CommitTransaction() != 0) {
    rt::Message("Error Committing Transaction: " + std::to_string(rt::ErrorCode()) + "-" + rt::ErrorText(),
                "Field List Update Error");
  }
  // The locks go last, after the commit or rollback, so other users of the tables do not get in
  // between.
  unlock();
}

}  // namespace

// Appends the block's records to the queue. Nothing happens when *err is already set, so a caller
// can pass several blocks in a row and test the error once at the end. A bad block empties the
// queue, including rows added by earlier calls.
extern "C" void KQ_ADDFIELDSQUEUEDATA(KQQW_FieldsQueue* fields, std::int32_t* err, const char* block) {
  if (!fields || !err || *err != 0) return;
  const std::string_view text = block ? std::string_view(block) : std::string_view();
  auto fail = [&](std::int32_t code) {
    *err = code;
    fields->Free();
    fields->ClearBuffer();
  };
  // Requiring the record mark at the end means that no unfinished record can be left over after
  // the loop. An empty or null block gets the same error.
  if (text.empty() || text.back() != FieldBlockRecordMark) return fail(FieldBlockBadEnd);
  int counter = 0;
  std::size_t start = 0;
  fields->ClearBuffer();
  // `start` is where the current field begins. If the first field mark is at index 4, characters 0
  // to 3 become field 1 and `start` moves to 5. Each of the nine fields needs its own mark, the
  // ninth too, so the counter must be exactly 9 at a record mark.
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == FieldBlockFieldMark) {
      if (++counter > 9) return fail(FieldBlockBadRecord);
      SetBlockField(fields->Buffer(), counter, text.substr(start, i - start));
      start = i + 1;
    } else if (text[i] == FieldBlockRecordMark) {
      if (counter != 9) return fail(FieldBlockBadRecord);
      // Both numbers stay 0 until KQ_INITFIELDSQUEUE assigns them.
      fields->Buffer().QWFLDQPOINTER = 0;
      fields->Buffer().QWFLDFIELDPOINTER = 0;
      if (!fields->Add()) return fail(rt::ErrorCode() != 0 ? rt::ErrorCode() : FieldBlockBadRecord);
      fields->ClearBuffer();
      counter = 0;
      start = i + 1;
    }
  }
}

// Gives each row its rank and its registry number. The rows are sorted by description for the
// ranks, then by field number for the registry, and finally by rank again, so they end in
// description order.
extern "C" void KQ_INITFIELDSQUEUE(KQQW_FieldsQueue* fields, const char* className) {
  if (!fields) return;
  if (fields->Records() > MaxFields) {
    rt::Message("Error in Query Wizard KQ_InitFieldsQueue Function|Too Many Fields Declared in the Queue",
                "Application Design Error");
    fields->Free();
    fields->ClearBuffer();
    return;
  }
  const std::string upperClass = rt::Upper(rt::Clip(className ? className : ""));
  KQ_SETQWFILEPATHS(nullptr, nullptr, nullptr);

  // Ranks by description, ignoring case.
  SortBy(*fields, "+QWFLDDESC");
  for (int i = 1; i <= fields->Records(); ++i) {
    fields->Get(i);
    fields->Buffer().QWFLDQPOINTER = static_cast<std::int16_t>(i);
    fields->Put();
  }

  {
    TableUse registry(KQQW_Fields());
    if (!registry) return;
    rt::Table& f = KQQW_Fields();
    bool mustChange = false;
    for (int i = 1; i <= fields->Records(); ++i) {
      fields->Get(i);
      KQQW_FD = FieldRecord{};
      KQQW_FD.CLASSNAME = upperClass;
      KQQW_FD.FIELDTYPE = (*fields)->QWFLDFIELDTYPE;
      KQQW_FD.FIELDNAME = RegistryName(fields->Buffer());
      // Class, type and name are filled in before the keyed read. A hit supplies the number used
      // before; a miss leaves -1, which UpdateFieldRegistry later replaces with a free number.
      if (f.Get(KQQW_FD_BYCLASSNAME) == 0) {
        fields->Buffer().QWFLDFIELDPOINTER = KQQW_FD.FIELDPOINTER;
      } else {
        fields->Buffer().QWFLDFIELDPOINTER = -1;
        mustChange = true;
      }
      fields->Put();
    }

    // Registry entries that no row holds any more are removed fields.
    SortBy(*fields, "+QWFLDFIELDPOINTER");
    std::set<int> held, removed;
    for (int i = 1; i <= fields->Records(); ++i) {
      fields->Get(i);
      held.insert((*fields)->QWFLDFIELDPOINTER);
    }
    KQQW_FD = FieldRecord{};
    KQQW_FD.CLASSNAME = upperClass;
    if (f.SetKeyOrderFrom(KQQW_FD_BYCLASSNAME) == 0) {
      while (f.Next() == 0 && rt::Upper(KQQW_FD.CLASSNAME.Clip()) == upperClass) {
        // If the registry has 1, 2 and 3 and the rows hold 1 and 3, then 2 is removed. New rows
        // put -1 into `held`, which matches no number given out, as those start at 1.
        if (!held.count(KQQW_FD.FIELDPOINTER)) {
          removed.insert(KQQW_FD.FIELDPOINTER);
          mustChange = true;
        }
      }
    }
    // With an unchanged list the registry is only read, and no locks or transaction are needed.
    // The call stands inside the block because the registry table must still be in use.
    if (mustChange) UpdateFieldRegistry(*fields, upperClass, removed);
  }
  SortBy(*fields, "+QWFLDQPOINTER");
}

}  // namespace tamsel
