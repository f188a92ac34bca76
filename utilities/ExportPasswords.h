#pragma once
// ExportPasswords: every account, in the order of its identifier, added to the account export
// file "ExPas.BAS" after the records it holds already. The file holds the passwords in clear, and
// the closing message says so.
void ExportPasswords();
