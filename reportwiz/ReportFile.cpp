/*
 * Keeps, for each thread, a record buffer, a table handle joined to that buffer and a count of
 * openings. The first OpenReportFile on a thread opens the table under the current file name,
 * later ones only raise the count, and the CloseReportFile that brings it back to zero closes the
 * table. The file name is shared between the threads, so nameMutex guards it.
 */
#include "reportwiz/Boundary.h"
#include "reportwiz/ReportFile.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <string_view>

#include "platform/core/Bindings.h"
#include "platform/core/Threads.h"
#include "reportwiz/Dorvik.h"
#include "reportwiz/TableSupport.h"

namespace {

std::mutex nameMutex;
rt::String<1024> fileName("RWReport");

rt::FieldDecl BreakByte(const char* name, std::size_t at) {
  return rt::MakeField<rt::Byte>(name, offsetof(ReportRecord, Breaks) + at);
}

rt::TableDecl Declaration() {
  rt::TableDecl d;
  d.label = "RWReport";
  d.name = ReportFileName();
  d.layout = &ReportLayout();
  d.version = 1;
  // Key fields are given by their place in ReportLayout, counted from 1 with the groups included:
  // 24 is EXTID, and {2, 6} is VIEWCLASS, then DESC_1. Adding or moving a field there shifts these
  // numbers.
  d.keys = {{"K__", {1}, rt::KeyUnique | rt::KeyPrimary | rt::KeyExcludesBlank, "System Ident Key"},
            {"K_EXT", {24}, rt::KeyExcludesBlank, "K_EXT"},
            {"K_DESC", {2, 6}, rt::KeyExcludesBlank, "K_DESC"}};
  return d;
}

// The calling thread's buffer, handle and count.
struct FileState {
  ReportRecord record;
  rt::Table table{Declaration()};
  int users = 0;
  FileState() { table.SetBuffer(&record); }
};

rt::PerThread<FileState> states;

}  // namespace

void ReportRecord::SetDescription(std::string_view text) {
  rt::String<40> all(text);
  DESC_1 = all.Raw().substr(0, 15);
  DESC_2 = all.Raw().substr(15);
}

const rt::RecordLayout& ReportLayout() {
  using R = ReportRecord;
  static const rt::RecordLayout layout(
      "RW",
      {RT_FIELD(R, SYSID), RT_FIELD(R, VIEWCLASS), RT_FIELD(R, FORMATSTR), RT_FIELD(R, SORTORDER),
       rt::RecordLayout::Group("DESCRIPTION", offsetof(R, DESC_1), 40), RT_FIELD(R, DESC_1), RT_FIELD(R, DESC_2),
       rt::RecordLayout::Group("BRKGRP", offsetof(R, Breaks), sizeof(BRKGRP)), BreakByte("GHEAD_1", 0),
       BreakByte("GHEAD_2", 1), BreakByte("GFOOT_1", 2), BreakByte("GFOOT_2", 3), BreakByte("GPAGE_1", 4),
       BreakByte("GPAGE_2", 5), BreakByte("GTOTAL_1", 6), BreakByte("GTOTAL_2", 7), BreakByte("GSUPPRESS", 8),
       rt::RecordLayout::Group("FONTGRP", offsetof(R, NAME), 64), RT_FIELD(R, NAME), RT_FIELD(R, SIZE),
       RT_FIELD(R, BOLD), RT_FIELD(R, ITALIC), RT_FIELD(R, EXTOPT), RT_FIELD(R, EXTID)},
      sizeof(R));
  return layout;
}

ReportRecord& RW() { return states->record; }
rt::Table& ReportTable() { return states->table; }
int ReportFileUsers() { return states->users; }

bool OpenReportFile() {
  FileState& s = *states;
  if (s.users == 0) {
    // The name is read again here because REPWIZINIT may have changed it since this thread's state
    // was made.
    s.table.SetName(ReportFileName());
    // A failed opening leaves the count at 0, so it needs no CloseReportFile.
    if (!OpenTable(s.table)) return false;
  }
  ++s.users;
  rt::BindRecord(ReportLayout(), &s.record);
  return true;
}

void CloseReportFile() {
  FileState& s = *states;
  if (s.users <= 0) return;
  if (--s.users == 0) s.table.Close();
}

extern "C" void REPWIZINIT(const char* name) {
  AtBoundary([&] {
    std::lock_guard lock(nameMutex);
    // The default goes in first, so a null or blank name brings it back.
    fileName = "RWReport";
    if (name && !rt::IsBlank(name)) fileName = std::string_view(name);
  });
}

std::string ReportFileName() {
  std::lock_guard lock(nameMutex);
  return fileName.Clip();
}
