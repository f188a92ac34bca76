#pragma once
// The query wizard library carries no wording of its own: the program hands it every title,
// caption, message and font by number, once at start-up, before any of its windows opens.

// Hands Tamsel its 124 display texts, one KQ_SETQWDISPLAYTEXT call each.
void SetQueryWizardTexts();

// The number of texts handed over.
inline constexpr int QueryWizardTextCount = 124;
