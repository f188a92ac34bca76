#pragma once
// ImportPasswords: every record of the account export file "ExPas.BAS", in file order, added to
// the accounts with a new identifier. An account whose category does not exist is refused with
// the field check's message.
void ImportPasswords();
