#pragma once
// BrowseOVPAS: the account list, the window "Passwords". The frame starts it on a thread of its
// own; it shows every account of OVPAS in one of six orders chosen by tab (or by a column of the
// list kit), opens the account form to view, change or delete an account and the new-account
// wizard to add one, copies a field of the selected account to the clipboard, opens its URL or
// document, and sends it to its target window. While a registered copy runs, AccountListThread,
// AccountListSendControl and AccountListUrlControl name it for the frame's Send routes.

#include <string>
#include <string_view>

#include "platform/core/Fields.h"
#include "platform/core/Layout.h"
#include "platform/ui/Events.h"
#include "querywiz/Tamsel.h"

// The window procedure (no parameters): RequestedAction 4 opens it to select an account.
void BrowseOVPAS();

// The controls whose numbers other threads post to, and the ones the tests drive.
enum BrowseOVPASControl : rt::Control {
  AccountList = 1,
  ButtonGroup,
  ClipboardGroup,
  ClipboardField,
  PlaceOnClipboardButton,
  ViewButton,
  NewButton,
  ChangeButton,
  DeleteButton,
  StartUrlButton = 10,
  SendButton = 11,
  QueryButton = 12,
  ResetButton,
  SortSheet,
  CategoryTab,
  CategoryPrompt,
  CategoryLocator,
  DescriptionTab,
  DescriptionPrompt,
  DescriptionLocator,
  NameTab,
  NamePrompt,
  NameLocator,
  UrlTab,
  UrlPrompt,
  UrlLocator,
  LastChangedTab,
  LastChangedPrompt,
  LastChangedLocator,
  ExpiryTab,
  ExpiryPrompt,
  ExpiryLocator,
  CloseButton,
  HelpButton,
};

// The status icons of the first column.
enum AccountStatusIcon : int { IconWatched = 1, IconNormal = 2, IconExpired = 3, IconExpiring = 4 };
// The icon of an account that expires on day `expires` (0: never), seen on day `today`.
int AccountStatus(int expires, int today, bool watched);

// A row of the account list's queue: the list's columns, the hidden identifier, the icon.
struct BrowseOVPASRow {
  rt::String<1> IconText;       // column 1: blank, with the status icon
  rt::String<30> Category;
  rt::String<60> Description;
  rt::String<128> Name;
  rt::String<255> URL;
  rt::String<128> Password;     // as the list shows it: masked unless the passwords are revealed
  rt::Date LastChange;
  rt::Date Expires;
  rt::String<128> Custom1;
  rt::String<128> Custom2;
  rt::String<128> Custom3;
  rt::Long ExpiryInterval;
  rt::String<128> TargetWindow;
  rt::String<60> TargetWindowText;
  rt::String<255> Action;
  rt::Byte Watch;
  rt::Byte Wait;
  rt::String<255> Notes;        // the part the list shows
  rt::Long PAS_ID;              // column 19, hidden
  rt::Long Icon;                // the status icon of column 1
  static const rt::RecordLayout& Layout();
};

// The query wizard's field list of the accounts: 18 records of nine fields, each field followed
// by A6h and each record by ABh.
std::string AccountQueryFieldBlock();

// The query wizard's field list from a block, bound to the registry of the class "PASSWORDS";
// false (after the message) when the block is faulty: the list is then not registered, and the
// window works without Query and Reset.
bool BuildQueryFields(KQQW_FieldsQueue& fields, const std::string& block);

// The query wizard's filter as the list applies it: CAT:Category, the account's category, is
// read as PAS:Category (the list reads accounts only); quoted constants stay as they are.
std::string AccountViewQuery(std::string_view query);

// The account form and the new-account wizard are run through this procedure: it sets
// RequestedAction to the request, runs the form (the wizard for an insert) and returns its
// ActionResponse. Null puts back the program's own (UpdateOVPAS); tests put forms of their own.
using AccountFormProcedure = int (*)(int request);
void SetAccountFormProcedure(AccountFormProcedure procedure);
