#pragma once
// What the encryption and decryption wizards share about encrypted file stores: the stamp a store
// carries (kept as a salted hash, never in the clear), one transfer at a time in the process, and
// opening a store on OVEF's handle with every failure told apart, so that a file that is no store
// gives a message instead of ending the program.
//
// A store is one file of the indexed store holding the table OVEF under DataFileOwnerKey, named
// after its document with ".ENC" appended; its record 1 holds the document.

#include <mutex>
#include <string>
#include <string_view>

// The stamp as a store keeps it: "" for a blank stamp (a store that any installation may open),
// else "PBKDF2-SHA256$<iterations>$<salt, hex>$<hash, hex>" with a fresh salt from the operating
// system's secure random source. The iterations are the store's key-derivation setting
// (rt::KeyDerivationIterations). "" too when the system refuses random bytes or the derivation.
std::string HashStamp(std::string_view stamp);

// Whether a store's kept stamp lets this installation (stamp `stamp`) open it: a blank kept stamp
// lets anyone; otherwise the kept hash must be well formed and equal the hash of `stamp` under
// its own salt and iterations (trailing blanks of `stamp` ignored).
bool StampAccepted(std::string_view kept, std::string_view stamp);

// The most iterations a kept stamp may ask for: a store that asks more is refused rather than
// keeping the wizard busy for minutes.
inline constexpr unsigned MaxStampIterations = 10'000'000;

// One store transfer at a time in the process: OVEF's name, buffer and handle and the byte file
// are one for the process. Take() does not wait.
class StoreTransferTurn {
 public:
  StoreTransferTurn() = default;
  ~StoreTransferTurn();
  StoreTransferTurn(const StoreTransferTurn&) = delete;
  StoreTransferTurn& operator=(const StoreTransferTurn&) = delete;
  // True when this object now holds the turn; false while another transfer runs.
  bool Take();

 private:
  bool held_ = false;
};

// The message shown when another transfer holds the turn.
inline constexpr const char* TransferBusyText =
    "Another file is being encrypted or decrypted.  Please try again when it has finished.";

enum class StoreOpen {
  Opened,      // OVEF's handle is open on the store (close it with CloseStore)
  Missing,     // no file of that name
  NotAStore,   // a file that is no store of this program, or a damaged one
  OtherOwner,  // a store made under another installation's owner key
  Failed,      // anything else: locked, no access (ErrorText tells)
};

// Creates a new, empty store at `path` and opens it on OVEF's handle for writing, alone. A file
// of that name is never replaced: it gives Failed.
StoreOpen CreateStore(const std::string& path);
// Opens an existing store read-only on OVEF's handle; never creates anything.
StoreOpen OpenStore(const std::string& path);
// Closes OVEF's handle and gives up the table's user count.
void CloseStore();
// Removes a store this wizard created and could not fill.
bool RemoveStore(const std::string& path);

// The system's text of the last failure of the calling thread's file or store operation.
std::string LastFailureText();

// Whether the file at `path` holds exactly the bytes of BLOB EF:Binary of OVEF's current record.
bool FileEqualsStoredBytes(const std::string& path);
