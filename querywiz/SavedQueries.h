#pragma once
// Saved queries with their conditions: loading a query's conditions into the wizard, saving the
// wizard's query, and the transactional delete and update of a saved query. The current saved
// query is the library's record buffer KQQW_QR.

#include <cstdint>
#include <string>

#include "querywiz/Conditions.h"
#include "querywiz/Tamsel.h"

namespace tamsel {

// Deletes the saved query in the buffer and all its conditions in one transaction; 0 done, 1
// failed (reported).
int DeleteSavedQuery();
// Writes the saved-query record in the buffer back in a transaction; 0 done, 1 failed (reported).
int UpdateSavedQuery();
// Fills `conditions` from the conditions of the saved query in the buffer.
void LoadQueryConditions(KQQW_FieldsQueue& fields, ConditionQueue& conditions);

// The wizard's page on which the query was finished: 5 is the typed (manual) query.
inline constexpr int ManualPage = 5;
// Saves the wizard's query with its conditions: the description form asks for its description
// (a new query, or a change of query `queryNo`). QueryResponse: 1 saved, 2 not saved (the form
// was cancelled, or a failure was reported; nothing is then left half saved).
void SaveQuery(KQQW_FieldsQueue& fields, ConditionQueue& conditions, int page, std::int32_t queryNo,
               const std::string& className, const std::string& queryText, bool asNew);

// Tells the user that a query is too long to be kept or applied.
void ReportQueryTooLong();

}  // namespace tamsel
