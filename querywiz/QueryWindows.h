#pragma once
// The library's windows, each modal on the caller's thread: the saved-query list, the
// description form, and the two choice dialogs.

#include <cstdint>
#include <string>

namespace rt {
class TextRef;
}

namespace tamsel {

// The saved queries of a class: pick one to apply, change, join or delete, or ask for a new one.
// QueryRequest 4 (select) shows Select; the AND and OR join buttons show when `noJoin` is 0 and
// `joinFlag` is not. The answer is in QueryResponse, the chosen query in KQQW_QR.
void BrowseQBE2(const std::string& className, std::uint8_t joinFlag, std::uint8_t noJoin);
// The description form: does QueryRequest (1 add, 2 change, 3 delete) on the query in KQQW_QR.
// QueryResponse 1 when done.
void FormQBE();

// "Combine Queries": 30 AND, 40 OR, 0 no join (or closed).
std::uint8_t ShowCombineDialog();
// Joins NewText to *query by AND (30) or OR (40), and NewDescription to *description when one is
// given; 0 (after a message) when the joined query would not fit *query.
std::uint8_t CombineQueries(const std::string& newDescription, const std::string& newText, rt::TextRef& query,
                            std::uint8_t join, rt::TextRef* description);

}  // namespace tamsel
