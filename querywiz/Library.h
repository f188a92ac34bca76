#pragma once
// The library's own globals: what its windows are asked to do and what they answer, and the key
// that seals its file. The library runs on its caller's thread, one operation at a time.

#include <cstdint>
#include <string>

namespace tamsel {

// What a window of the library is opened for (QueryRequest) and its answer (QueryResponse).
enum QueryRequestCode : std::int32_t { QueryAdd = 1, QueryChange = 2, QueryDelete = 3, QuerySelect = 4 };
enum QueryResponseCode : std::int32_t {
  QueryCompleted = 1,
  QueryCancelled = 2,
  QueryAndJoin = 30,
  QueryOrJoin = 40,
  QueryNew = 100,
  QueryChangeIt = 200,
};
extern std::int32_t QueryRequest;
extern std::int32_t QueryResponse;

// The owner key of the saved-query file, as the caller handed it over (blank: none).
std::string QueryFileOwner();

}  // namespace tamsel
