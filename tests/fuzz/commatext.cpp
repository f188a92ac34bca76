// Feeds arbitrary bytes to the comma-separated reader as the contents of a file, whole and in
// pieces, and stores every record that reads into a record of every field type; the faults of
// those that do not read are described.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Fields.h"
#include "platform/core/Layout.h"
#include "platform/store/basic/CommaText.h"

namespace {

struct Sample {
  rt::Long Id;
  rt::String<12> Text;
  rt::Byte Flag;
  rt::Short Small;
  rt::ULong Colour;
  rt::Date Day;
  rt::Real Amount;
  rt::CString<8> Code;
};

const rt::RecordLayout& SampleLayout() {
  static const rt::RecordLayout layout(
      "SAM",
      {RT_FIELD(Sample, Id), RT_FIELD(Sample, Text), RT_FIELD(Sample, Flag), RT_FIELD(Sample, Small),
       RT_FIELD(Sample, Colour), RT_FIELD(Sample, Day), RT_FIELD(Sample, Amount), RT_FIELD(Sample, Code)},
      sizeof(Sample));
  return layout;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> fields;
  Sample record;
  std::size_t pos = 0, start = 0, next = 0;
  rt::commatext::Fault fault;
  rt::commatext::Parse result;
  auto lineOf = [&](std::size_t at) {
    if (at > size) __builtin_trap();
    rt::commatext::LineCounter lines;
    lines.Add(text.substr(0, at));
    return lines.Line();
  };
  while ((result = rt::commatext::ReadRecord(text, pos, true, fields, start, next, &fault)) ==
         rt::commatext::Parse::Record) {
    if (next <= pos || next > size || start < pos) __builtin_trap();
    pos = next;
    if (!rt::commatext::CheckFields(SampleLayout(), fields, start, fault)) {
      rt::commatext::FaultText(fault, SampleLayout(), lineOf);
      continue;
    }
    rt::commatext::StoreRecord(SampleLayout(), &record, fields);
    // What is stored is written again and reads back the same.
    std::string line = rt::commatext::FormatRecord(SampleLayout(), &record);
    std::vector<std::string> again;
    std::size_t s2 = 0, n2 = 0;
    if (rt::commatext::ReadRecord(line, 0, true, again, s2, n2) != rt::commatext::Parse::Record) __builtin_trap();
    if (!rt::commatext::CheckFields(SampleLayout(), again, s2, fault)) __builtin_trap();
    Sample copy;
    rt::commatext::StoreRecord(SampleLayout(), &copy, again);
    for (int i = 1; i <= SampleLayout().Count(); ++i) {
      rt::Value a = SampleLayout().Get(&record, i), b = SampleLayout().Get(&copy, i);
      bool nan = !a.IsText() && a.ToReal() != a.ToReal();  // NaN never equals itself
      if (!nan && !(a == b)) __builtin_trap();
    }
  }
  if (result == rt::commatext::Parse::Malformed) rt::commatext::FaultText(fault, SampleLayout(), lineOf);
  // The same data cut short must ask for more or end cleanly, never run past the end.
  if (size > 1) {
    std::string_view part = text.substr(0, size / 2);
    rt::commatext::ReadRecord(part, 0, false, fields, start, next);
  }
  return 0;
}
